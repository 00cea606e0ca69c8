// The presentation actions: audio parameters and events, fades, effects, the case-file screen, mission
// events, the once-only container and the KXR match's steps.
#include "source/common/ai/missionmanager/missionpresentationactions.h"

#include <cmath>

#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missionpropactions.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameshowscreens.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"

namespace {

// Bounds the slot loop in cMissionKXRMatch::Start, which visits slots 0 to 3 and skips the empty
// ones.
constexpr int32_t NUM_PLAYERS = 4;

// Accepts a null scene and passes the null on. The helpers below chain through it, so their
// callers need only test the final pointer.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cMiniGameManager* MinigamesOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}
// Without a scene, an AI manager or an AV manager the event is dropped silently. The fade actions
// therefore write their log line whether or not anything was posted.
void PostAV(cScene* scene, int32_t id) {
    cAIManager* ai = AIOf(scene);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(id);
}
bool IsLocalPlayer(cScene* scene, int32_t player) { return scene != nullptr && scene->GetLocalUserPlayer() == player; }
// Scales a raw random number by the stream's own maximum, so the result can be exactly 1. A stream
// whose maximum is 0 gives 0 instead of dividing by zero.
float Draw(int32_t stream) {
    const uint32_t most = RandMax(stream);
    return most != 0 ? static_cast<float>(Rand(stream)) / static_cast<float>(most) : 0.0f;
}
cGameModeGameShow* GameShow() {
    cGameData* data = cGameData::Instance();
    cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    return modes != nullptr ? modes->GetGameModeGameShow() : nullptr;
}

}  // namespace

// ---- Audio ----

void cMissionSetAudioParam::Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) {
    const char* name = mAudioParamName.GetText();
    // An unset name ends the action here, so no empty string is hashed and no parameter is
    // touched.
    if (name == nullptr || name[0] == '\0') return;
    cAudioManager::Instance().SetGlobalParam(HashName(name), mAudioParamValue);
    dbLog("[MISSION] %s: audio parameter %s = %.2f\n", GetName(), name, static_cast<double>(mAudioParamValue));
}

void cMissionSendAudioEvent::Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) {
    const char* name = mAudioEvent.GetText();
    if (name == nullptr || name[0] == '\0') return;
    cAudioManager::Instance().PostEventByName(name);
    dbLog("[MISSION] %s: audio event %s\n", GetName(), name);
}

// ---- Fades ----

void cMissionFadeUp::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // With mForActivePlayer set, only the machine whose local player raised the event goes on. The
    // others leave before mFadedDown changes, so that flag can differ between machines.
    if (mForActivePlayer && !IsLocalPlayer(scene, record.mPlayerId)) return;
    if (cMissionManager* missions = MissionManagerOf(scene)) missions->mFadedDown = false;
    const int32_t event = EventOf(mSlowFade);
    PostAV(scene, event);
    dbLog("[MISSION] %s: fade up, AV event %d\n", GetName(), event);
}

void cMissionFadeDown::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (mForActivePlayer && !IsLocalPlayer(scene, record.mPlayerId)) return;
    // Records the fade on the mission manager before the event is posted; cMissionFadeUp clears
    // the same flag. It is set even when there is no AV manager to take the event.
    if (cMissionManager* missions = MissionManagerOf(scene)) missions->mFadedDown = true;
    const int32_t event = EventOf(mInstantFade, mSlowFade);
    PostAV(scene, event);
    dbLog("[MISSION] %s: fade down, AV event %d\n", GetName(), event);
}

// ---- Effects ----

bool cMissionStartEffect::ParseSpecialProperty() {
    // Execute builds its matrix straight from mRotation without normalising it, so the quaternion
    // has to be put right here first.
    mRotation = NormaliseMissionRotation(mRotation);
    return true;
}

// Scatters on the ground plane only; y is kept. With location.x 10, noise 4 and drawX 0.25, x
// becomes 10 + 1 - 2 = 9, while a draw of 0 gives the near edge, 8.
COORD3 cMissionStartEffect::ScatteredPosition(const COORD3& location, float noise, float drawX, float drawZ) {
    COORD3 at = location;
    // Written as a negated test so that a NaN noise also returns the plain location, as zero and
    // negative noise do.
    if (!(noise > 0.0f)) return at;
    // Each draw lies in [0, noise): half the noise either side of the location.
    at.x += drawX * noise - noise * 0.5f;
    at.z += drawZ * noise - noise * 0.5f;
    return at;
}

void cMissionStartEffect::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cAIManager* ai = AIOf(scene);
    if (ai == nullptr || mNumber <= 0) return;
    // The spawned effect belongs to the event's player unless mVardoCanBeHarmedFromEffect is set,
    // when it is given the no-owner value instead.
    const int32_t owner = mVardoCanBeHarmedFromEffect ? NO_PLAYER_OWNER : record.mPlayerId;
    // The owner travels as an integer in a pointer-sized argument. It is not an address and must
    // not be dereferenced.
    const void* ownerWord = reinterpret_cast<const void*>(static_cast<intptr_t>(owner));
    // Rotation only: the origin is zero because each copy's position is passed separately to
    // SetEffectTransform. One matrix serves all the copies.
    const MATRIX44 axes = MATRIX44::FromQuatPosition(mRotation, COORD3(0.0f, 0.0f, 0.0f));
    for (int32_t i = 0; i < mNumber; ++i) {
        // A draw of 1 would land on the far edge; the range is half open.
        const float drawX = std::fmin(Draw(RANDOM_STREAM), 0.999999f);
        // Both draws are made even when mNoise is 0, so the noise setting does not alter how far
        // the random stream advances for each copy.
        const float drawZ = std::fmin(Draw(RANDOM_STREAM), 0.999999f);
        const COORD3 at = ScatteredPosition(mLocation, mNoise, drawX, drawZ);
        const int32_t handle = ai->SpawnEffect(mEffectEnum, ownerWord, -1, at.x, at.y, at.z, mLoop ? 1 : 0, -1);
        // Both -1 and 0 count as a failed start. The loop goes on, so one failure does not cost
        // the remaining copies.
        if (handle == -1 || handle == 0) {
            dbLog("[MISSION] %s: effect %d could not start\n", GetName(), mEffectEnum);
            continue;
        }
        ai->SetEffectTransform(handle, at, axes);
        // Keeps only the latest successful handle. With mNumber 3 and a failed third copy, it ends
        // as the second copy's handle.
        mLastHandle = handle;
        dbLog("[MISSION] %s: effect %d started as %d at %.2f %.2f %.2f\n", GetName(), mEffectEnum, handle,
              static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
    }
}

// ---- The case-file screen ----

void cMissionShowCaseFileScreen::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (!IsHostOrOffline()) return;
    cMissionManager* missions = MissionManagerOf(scene);
    cAIManager* ai = AIOf(scene);
    if (missions == nullptr || ai == nullptr) return;
    int32_t caseNumber = mCase;
    // The first failed special mission replaces the authored case number, counted from one: index
    // 2 becomes case 3. If none has failed, mCase stands.
    if (mEventType == EVENT_TYPE_SPECIAL_FAILED) {
        for (int32_t i = 0; i < missions->GetSpecialMissionCount(); ++i) {
            const cMission* special = missions->GetSpecialMission(i);
            if (special == nullptr || !special->IsFailed()) continue;
            caseNumber = i + 1;
            break;
        }
    }
    // The pending value is taken and cleared before the later exits, so it serves one request at
    // most. An abandoned story or a blocked player still uses it up.
    int32_t value = missions->mPendingCaseFileValue;
    missions->mPendingCaseFileValue = 0;
    if (mEventType == EVENT_TYPE_STORY_END) {
        // The end of case 2, chapter 2 has a fixed value of its own, which overrides whatever was
        // pending.
        if (caseNumber == 2 && mChapter == 2) value = 3;
        if (missions->mStoryAbandoned) return;
    }
    const int32_t local = scene->GetLocalUserPlayer();
    if (cFEManager::IsPlayerBlocked(local)) return;
    tCaseFileInfo info;
    info.mCaseEventType = mEventType;
    // Case and chapter are authored from one but sent from zero, so case 3 goes out as 2. The log
    // line below prints the authored numbering.
    info.mCaseNumber = caseNumber - 1;
    info.mChapterNumber = mChapter - 1;
    info.mCaseFailReason = value;
    info.mShowSavePrompt = mShowSavePrompt;
    cNegotiateOperationBroadcastEvent negotiate;
    negotiate.SetKind3(local, 0, &info);
    negotiate.mRoutingMode = BROADCAST_HOST_ONLY;
    if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) broadcasts->Broadcast(negotiate, __FILE__, __LINE__);
    dbLog("[MISSION] %s: case-file screen of case %d chapter %d asked\n", GetName(), caseNumber, mChapter);
}

// ---- Mission events ----

void cMissionSendEvent::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cMissionManager* missions = MissionManagerOf(scene);
    const char* name = mValue.GetText();
    if (missions == nullptr || name == nullptr) return;
    // In this mode the name's hash is only noted on the mission manager; the return keeps it from
    // being sent to the missions.
    if (mDialogManagerOnly) {
        missions->NoteSentEvent(HashName(name));
        return;
    }
    missions->SendEventToMissionsFor(HashName(name), record.mPlayerId);
}

// ---- The once-only container ----

void cMissionStartNotification::ExecuteChildren(cScene* scene, cMission* mission, int32_t player,
                                                tMissionActionFilter filter) {
    if (mStarted) return;
    // Set before the children run, so a child that leads back to this container finds it already
    // spent. Later calls do nothing, whatever their player or filter.
    mStarted = true;
    cMissionAction::ExecuteChildren(scene, mission, player, filter);
}

// Passes mStarted along with the action's own data, so the once-only state is part of what is
// serialised.
bool cMissionStartNotification::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    return SerialiseWithFlag(stream, cursor, flags, mStarted);
}

// ---- The KXR match ----

const char* cMissionKXRMatch::InGamePack() {
    // Prepare unloads the pack named here and End loads it again, so the setting has to stay the
    // same between the two for them to match.
    return gConfig.enable_prolog_experience ? PROLOGUE_IN_GAME_PACK : IN_GAME_PACK;
}

void cMissionKXRMatch::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    switch (mOperation) {
        case OPERATION_PREPARE: Prepare(scene); break;
        // A start from a mission action is never a join, so the time and record arguments are
        // placeholders that Start does not read.
        case OPERATION_START: Start(scene, false, 0.0f, nullptr); break;
        case OPERATION_END: End(scene); break;
        case OPERATION_SWITCH_OFF:
            // Only this operation is limited to the host or an offline game; the other three run
            // on whichever machine executes the action.
            if (IsHostOrOffline()) SwitchOff(scene);
            break;
        default: break;
    }
}

void cMissionKXRMatch::Prepare(cScene* scene) {
    // Screens go before the pack they may come from, and the match pack is loaded before its
    // screen set is selected. End follows the same order in reverse direction, from match to
    // in-game.
    cFESystem::UnloadAllScreens();
    cFEPackManager::UnloadPack(InGamePack());
    cFEPackManager::LoadPack(MATCH_PACK);
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_KXR_MATCH);
    cAIManager* ai = AIOf(scene);
    if (cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) level->SetZoneMask(MATCH_ZONE_MASK);
    if (cMiniGameManager* minigames = MinigamesOf(scene)) minigames->SetMiniGameSwitchedOn(MATCH_MINIGAME, true);
    dbLog("[MISSION] KXR match prepared\n");
}

// Both paths clear the old game-show events, raise the running flag and mark the minigames busy. A
// join then enters with the given time and record, while a fresh start resets the players first.
void cMissionKXRMatch::Start(cScene* scene, bool joinMode, float joinTime, const void* joinRecord) {
    if (cGameModeGameShow* show = GameShow()) show->ClearEvents();
    gKXRMatchRunning = true;
    cMiniGameManager* minigames = MinigamesOf(scene);
    if (minigames != nullptr) minigames->SetBusy(true);
    if (joinMode) {
        if (minigames != nullptr) minigames->JoinMiniGame(MATCH_MINIGAME, joinTime, joinRecord);
        cFEManager::GoToScreen(MATCH_SCREEN);
        // Sent after GoToScreen, so the match screen has been requested before the join event goes
        // out.
        cFEManager::SendEvent({FE_EVENT_KIND, HashName(JOIN_EVENT), 0, 0});
        dbLog("[MISSION] KXR match joined\n");
        // Leaves before the player loop, so joining does not reset animation requests, match flags
        // or control states.
        return;
    }
    // The scene test sits in the loop condition, so a null scene skips the player reset but the
    // minigame and screen calls below still run.
    for (int32_t p = 0; scene != nullptr && p < NUM_PLAYERS; ++p) {
        cGameActor* player = scene->GetPlayer(p);
        if (player == nullptr) continue;
        cActorStatusInfo& status = player->GetStatusInfo();
        const COORD3 at = player->GetPosition();
        // The request carries the player's present position and heading, so those values describe
        // where the player already stands.
        status.SetAnimRequest(NO_ANIM_REQUEST, nullptr, nullptr, 0, at.x, at.y, at.z, player->GetHeading(), 0);
        // Iterates by reference; a copy would leave the stored flags unchanged.
        for (bool& flag : status.mMatchFlags) flag = true;
        player->mControlState = 0;
    }
    if (minigames != nullptr) minigames->StartMiniGame(MATCH_MINIGAME);
    cFEManager::GoToScreen(MATCH_SCREEN);
    dbLog("[MISSION] KXR match started\n");
}

void cMissionKXRMatch::End(cScene* scene) {
    // The loading screen, asked for as every game-side caller asks for it.
    const cFlow* flow = cFlow::Instance();
    // Asked for first, ahead of the screen and pack changes below.
    if (GamestateMan* state = flow != nullptr ? flow->GetGameStateManager() : nullptr) state->ActivateLoading(0, false);
    if (cGameModeGameShow* show = GameShow()) show->ClearEvents();
    cFESystem::UnloadAllScreens();
    cFEPackManager::UnloadPack(MATCH_PACK);
    cFEPackManager::LoadPack(InGamePack());
    cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->StopAll();
    if (cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr) arena->Reset();
    cAudioManager::Instance().PauseEngine();
    cController::SetState(BASE_CONTROLLER_STATE);
    gKXRMatchRunning = false;
    gGameShowPendingInput = false;
    // The start marked the minigames busy; nothing else gives that back once the match is over.
    if (cMiniGameManager* minigames = MinigamesOf(scene)) minigames->SetBusy(false);
    dbLog("[MISSION] KXR match ended\n");
}

void cMissionKXRMatch::SwitchOff(cScene* scene) {
    // Changes the minigame's switch alone. The running flag, busy mark, packs and screens are left
    // to End.
    if (cMiniGameManager* minigames = MinigamesOf(scene)) minigames->SetMiniGameSwitchedOn(MATCH_MINIGAME, false);
}
