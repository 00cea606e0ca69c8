// The handlers of the session and of what the story runs through the game-state manager: host
// boots, the seeds, the ticker, the remote player's readiness, the day-night switch, the skip of a
// cinematic and the videos. What only the host may decide is acted on only when the host sent it.
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t FRONT_END_MESSAGE_CINEMATIC = 7;
constexpr uint32_t CINEMATIC_SKIPPED = HashName("CinematicSkipped");
constexpr int32_t AV_EVENT_TICKER = 102;
constexpr uint32_t FLAG_MENU = 16;
constexpr int32_t MOVIE_STOP_PARAMETER = 2;
constexpr int32_t MOVIE_PATH_LENGTH = 128;
// The key item whose skill entry is recorded again when it is used.
constexpr int32_t KEY_ITEM_RECORDED_AGAIN = 85001;

bool SentByHost(const cBroadcastEvent& event, const char* name) {
    if (event.GetHeaderUser() == GetSessionHostUser()) return true;
    dbPrintf("%s from user %d, not the session host: ignored\n", name, event.GetHeaderUser());
    return false;
}

GamestateMan* GameState(cScene* owner) {
    cHandlerServices* services = Services(owner);
    return services ? services->mGameState : nullptr;
}

// A boot acts only when it came from a peer: a client takes the host's quit, boot and end of game only
// from the session's host, the host a client's quit only from a client. The sender is the one the
// session attests (the game drops an event whose header names another).
void HostBootHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cHostBootBroadcastEvent::TYPE) || !owner) return;
    const int32_t sender = event->GetHeaderUser();
    const int32_t received = static_cast<const cHostBootBroadcastEvent*>(event)->mLogoutReason;
    if (sender == owner->GetLocalUserPlayer()) return;
    const bool host = IsHostOrOffline();
    const bool fromHost = sender == GetSessionHostUser();
    const int32_t reason = AnswerToHostBoot(received, host);
    if (reason == MAX_REASON || host == fromHost || sender < 0 || sender >= tNegotiationState::NUM_PLAYERS) {
        dbPrintf("HostBoot %s from user %d on the %s: ignored\n", GetLogoutReasonName(received), sender,
                 host ? "host" : "client");
        return;
    }
    // The machines that leave answer no negotiation: nobody waits for them any longer.
    for (int32_t player = 0; player < tNegotiationState::NUM_PLAYERS; ++player)
        if (player != owner->GetLocalUserPlayer()) ForgetNegotiationPlayer(owner, player);
    cQuitOnlineBroadcastEvent quit;
    quit.mLogoutReason = reason;
    Send(owner, quit, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

void SyncRandomSeedsHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSyncRandomSeedsBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    if (!ai || !SentByHost(*event, "SyncRandomSeeds")) return;
    const auto* seeds = static_cast<const cSyncRandomSeedsBroadcastEvent*>(event);
    ai->SetRandomizerSeeds(static_cast<uint32_t>(seeds->mAIRandomizerSeed),
                           static_cast<uint32_t>(seeds->mZombieRandomizerSeed),
                           static_cast<uint32_t>(seeds->mRenderRandomizerSeed));
}

void DayNightTransitionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDayNightTransitionBroadcastEvent::TYPE)) return;
    GamestateMan* gameState = GameState(owner);
    if (!gameState) return;
    const int32_t action = static_cast<const cDayNightTransitionBroadcastEvent*>(event)->mAction;
    gameState->QueueCommand(GS_DAY_NIGHT_TRANSITION, owner, &action);
}

void StopCinematicHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cStopCinematicBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    services->PostFrontEndMessage(FRONT_END_MESSAGE_CINEMATIC, CINEMATIC_SKIPPED);
    if (services->mGameState) services->mGameState->QueueCommand(GS_SHUTDOWN_CINEMATIC, owner, nullptr);
}

void TickerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTickerBroadcastEvent::TYPE)) return;
    const auto* ticker = static_cast<const cTickerBroadcastEvent*>(event);
    if (cHandlerServices* services = Services(owner))
        services->DispatchTickerAVEvent(AV_EVENT_TICKER, ticker->mString, ticker->mDuration);
}

void RemotePlayerReadyHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cRemotePlayerReadyBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    if (!static_cast<const cRemotePlayerReadyBroadcastEvent*>(event)->mShow) {
        services->HideRemoteReadyNotice();
        return;
    }
    const GamestateMan* gameState = services->mGameState;
    if (gameState && gameState->TestPlayerFlag(owner->GetLocalUserPlayer(), FLAG_MENU))
        services->ShowRemoteReadyNotice();
}

// A movie name from a peer names a file: only a bare name of a known movie goes into the path, or a bare
// name in the game show's own movie folder ("gameshow/"), where the show's intro movies are.
bool IsBareMovieName(const char* name, int32_t size) {
    const int32_t length = static_cast<int32_t>(strnlen(name, static_cast<size_t>(size)));
    if (length == 0 || length >= size || std::strstr(name, "..")) return false;
    constexpr char SHOW_FOLDER[] = "gameshow/";
    constexpr int32_t SHOW_FOLDER_LENGTH = static_cast<int32_t>(sizeof(SHOW_FOLDER) - 1);
    const int32_t start = std::strncmp(name, SHOW_FOLDER, SHOW_FOLDER_LENGTH) == 0 ? SHOW_FOLDER_LENGTH : 0;
    if (start == length) return false;
    for (int32_t i = start; i < length; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') return false;
    return true;
}

void VideoActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cVideoActionBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    const auto* video = static_cast<const cVideoActionBroadcastEvent*>(event);
    if (video->mAction == 1) {
        if (!services->IsMoviePlaying()) {
            services->EndFrontEndVideoStep();
            return;
        }
        if (services->IsExclusiveCinematicInFlowState5()) services->ShowBlackUnderlay();
        services->StopMovie(MOVIE_STOP_PARAMETER);
        return;
    }
    if (video->mAction != 0) return;
    if (!IsBareMovieName(video->mVideoName, cVideoActionBroadcastEvent::NAME_LENGTH) ||
        !services->IsKnownMovie(video->mVideoName)) {
        dbPrintf("VideoAction: \"%.*s\" is no known movie, ignored\n", cVideoActionBroadcastEvent::NAME_LENGTH - 1,
                 video->mVideoName);
        return;
    }
    char path[MOVIE_PATH_LENGTH];
    std::snprintf(path, sizeof(path), "data/movies/%s", video->mVideoName);
    const float volume = services->GetMixerChannelVolume("Cinematics");
    if (services->HasVideoSound()) services->StopVideoSound("Bink_1");
    services->QueueMovie(path, video->mPlayOnFrontEnd, volume);
}

// The cinematic starts for the local player: the AI hears of it first, then whatever plays makes way.
void PlayCinematicHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayCinematicBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    cAIManager* ai = AI(owner);
    cGameActor* player = owner->GetPlayer(owner->GetLocalUserPlayer());
    if (!services || !ai || !player) return;
    const auto* cinematic = static_cast<const cPlayCinematicBroadcastEvent*>(event);
    const tAIWord playerWord = reinterpret_cast<tAIWord>(player);
    if (services->IsInMissionContext(player)) ai->OnCinematicStarting(0, playerWord);
    if (services->HasComboFlag(player)) ai->OnCinematicInterrupt(player);
    GamestateMan* gameState = services->mGameState;
    // A loaded cinematic makes way for this one; with none loaded nothing needs to.
    if (services->IsCinematicLoaded()) {
        if (services->SceneReportsExclusiveCinematic()) {
            if (gameState) gameState->QueueCommand(GS_SHUTDOWN_CINEMATIC, owner, nullptr);
        } else if (services->IsExclusiveCinematicPlaying()) {
            services->RequestCinematicSkip();
        } else {
            services->SkipCinematic();
        }
    }
    tPlayCinematic start;
    start.mPlayerId = cinematic->mPlayerId;
    SafeStrCopy(start.mCinematicName, cinematic->mCinematicName, sizeof(start.mCinematicName));
    start.mPostAction = cinematic->mPostAction;
    SafeStrCopy(start.mSwapActors[0], cinematic->mActorToSwap, sizeof(start.mSwapActors[0]));
    SafeStrCopy(start.mSwapActors[1], cinematic->mActorToSwapWith, sizeof(start.mSwapActors[1]));
    start.mStageLocation[0] = cinematic->mStageLocation.x;
    start.mStageLocation[1] = cinematic->mStageLocation.y;
    start.mStageLocation[2] = cinematic->mStageLocation.z;
    start.mStageRotation = cinematic->mStageRotation;
    if (gameState) gameState->QueueCommand(GS_START_CINEMATIC, owner, &start);
    if (cinematic->mPostAction == 1 && cinematic->mPropInstanceId >= 0)
        services->GiveMissionManagerProp(cinematic->mPlayerId, cinematic->mPropInstanceId);
}

bool IsPlayerIndex(int32_t player) { return player >= 0 && player < MAX_EVENT_PLAYERS; }

// The mission side of the story: triggers fired, missions and objectives started or stopped, the
// safe house and the ending. A player index from a peer names one of the four players or none.
void MissionTriggerHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMissionTriggerBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    cAIManager* ai = AI(owner);
    if (!services || !ai) return;
    const auto* trigger = static_cast<const cMissionTriggerBroadcastEvent*>(event);
    const int32_t player = trigger->mPlayerId;
    const bool everyPlayer = trigger->mAction == 5 && player == MAX_EVENT_PLAYERS;
    const bool namesPlayer = trigger->mAction == 0 || (trigger->mAction >= 3 && trigger->mAction <= 7) ||
                             trigger->mAction == 9 || trigger->mAction == 10;
    if (namesPlayer && !everyPlayer && !IsPlayerIndex(player)) {
        dbPrintf("MissionTrigger %d for player %d: no such player, ignored\n", trigger->mAction, player);
        return;
    }
    switch (trigger->mAction) {
        case 0: services->FireItemTrigger(trigger->mInstanceNameHash, player); break;
        case 1:
        case 2: {
            const tAIWord words[4] = {reinterpret_cast<tAIWord>(trigger->mActor),
                                      reinterpret_cast<tAIWord>(trigger->mNPC),
                                      reinterpret_cast<tAIWord>(trigger->mConditionalAction),
                                      reinterpret_cast<tAIWord>(trigger->mMissionAction)};
            if (trigger->mAction == 1)
                ai->OnMissionTriggerSet(words[0], words[1], words[2], words[3]);
            else
                ai->OnMissionTriggerCleared(words[0], words[1], words[2], words[3]);
            break;
        }
        case 3:
        case 4: {
            // A mission's result is the host's decision.
            if (!SentByHost(*event, "MissionTrigger")) return;
            if (!trigger->mMission) return;
            const bool start = trigger->mAction == 3;
            services->SetMissionRunning(trigger->mMission, player, start, trigger->mFlags[0], trigger->mFlags[1]);
            ai->OnMissionStateChanged(reinterpret_cast<tAIWord>(trigger->mMission), start, true);
            break;
        }
        case 5:
            // A remark is started by the host's sequencer; a peer's word for one is not taken.
            if (!SentByHost(*event, "MissionTrigger")) return;
            if (!trigger->mMissionAction) return;
            if (!everyPlayer) {
                services->RunMissionObject(trigger->mMissionAction, player);
                break;
            }
            for (int32_t each = 0; each < MAX_EVENT_PLAYERS; ++each) {
                const cGameActor* actor = owner->GetPlayer(each);
                if (actor && services->IsActorActive(actor)) services->RunMissionObject(trigger->mMissionAction, each);
            }
            break;
        case 6:
            services->MoveSafehousePlayer(player, trigger->mUnloadSafehouseLocation, trigger->mLoadSafehouseLocation);
            break;
        case 7: {
            if (trigger->mKeyItem == KEY_ITEM_RECORDED_AGAIN && services->HasSkill(player, KEY_ITEM_RECORDED_AGAIN))
                services->RecordSkill(player, KEY_ITEM_RECORDED_AGAIN);
            ai->OnKeyItemUsed(reinterpret_cast<tAIWord>(owner->GetPlayer(player)),
                              reinterpret_cast<tAIWord>(trigger->mNPC), reinterpret_cast<tAIWord>(trigger->mProp),
                              trigger->mKeyItem);
            break;
        }
        case 9:
        case 10:
            // An objective's outcome is the host's decision.
            if (!SentByHost(*event, "MissionTrigger")) return;
            if (trigger->mObjective && trigger->mMission)
                services->RunObjective(trigger->mObjective, trigger->mMission, player, trigger->mAction == 9);
            break;
        case 8: {
            // The clock's time is the host's; a record out of range is dropped by the clock, logged.
            if (!SentByHost(*event, "MissionTrigger")) return;
            cTimeManager* clock = ai->GetTimeManager();
            if (clock != nullptr && !clock->ApplyTimeRecord(trigger->mSyncTimeData, sizeof(trigger->mSyncTimeData)))
                dbPrintf("MissionTrigger 8: the clock record is out of range, ignored\n");
            break;
        }
        case 11: {
            // The ending is the host's choice, checked here once for every machine.
            if (!SentByHost(*event, "MissionTrigger")) return;
            tClockEnding ending;
            ending.mEndingType = trigger->mEndingType;
            ending.mPlayAsLevel = trigger->mPlayEnding;
            ending.mLevel = trigger->mLevel;
            static_assert(sizeof(ending.mCinematicName) == sizeof(trigger->mCinematicName), "one name length");
            std::memcpy(ending.mCinematicName, trigger->mCinematicName, sizeof(ending.mCinematicName));
            if (!cTimeManager::IsValidEnding(ending)) {
                dbPrintf("MissionTrigger 11: ending %d (level %d) out of range, ignored\n", ending.mEndingType,
                         ending.mLevel);
                return;
            }
            services->SetClockEnding(ending.mEndingType, ending.mPlayAsLevel, ending.mLevel, ending.mCinematicName);
            break;
        }
        default: break;
    }
}

void MissionActionExecuteHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMissionActionExecuteBroadcastEvent::TYPE) || !owner) return;
    cHandlerServices* services = Services(owner);
    const auto* execute = static_cast<const cMissionActionExecuteBroadcastEvent*>(event);
    if (!services) return;
    // A record naming an action this machine does not have is skipped; said once.
    static bool sUnknownLogged = false;
    if (!execute->mMissionAction || !services->ExecuteMissionAction(execute->mMissionAction, owner, *execute)) {
        if (!sUnknownLogged) dbPrintf("MissionActionExecute of an action this machine cannot perform: skipped\n");
        sUnknownLogged = true;
    }
}

// The host starts (action 0) and ends (action 1) missions; every machine applies it.
void MissionManageHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cMissionManageBroadcastEvent::TYPE) || !owner) return;
    if (!SentByHost(*event, "MissionManage")) return;
    cAIManager* ai = AI(owner);
    cMissionManager* missions = ai ? ai->GetMissionManager() : nullptr;
    if (!missions) return;
    const auto* manage = static_cast<const cMissionManageBroadcastEvent*>(event);
    static bool sDropLogged = false;
    if (!manage->mMission || (manage->mAction != cMissionManager::MANAGE_START &&
                              manage->mAction != cMissionManager::MANAGE_END)) {
        if (!sDropLogged) dbPrintf("MissionManage %d of an unknown mission: dropped\n", manage->mAction);
        sDropLogged = true;
        return;
    }
    if (manage->mAction == cMissionManager::MANAGE_START)
        missions->StartMission(manage->mMission);
    else
        missions->EndMission(manage->mMission);
}

void CharacterLoadingHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCharacterLoadingBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* loading = static_cast<const cCharacterLoadingBroadcastEvent*>(event);
    if (!services || !loading->mActor || !IsPlayerIndex(loading->mPlayerId)) return;
    if (loading->mAction != 0 && loading->mAction != 1) return;
    // Action 0: that player's machine has finished loading the character; 1: it has started again.
    if (loading->mAction == 0)
        loading->mActor->SetLoadedFor(loading->mPlayerId);
    else
        loading->mActor->ClearLoadedFor(loading->mPlayerId);
}

void PostWatchMovieInTheatreHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPostWatchMovieInTheatreBroadcastEvent::TYPE)) return;
    if (cHandlerServices* services = Services(owner))
        services->EndTheatreVisit(
            static_cast<const cPostWatchMovieInTheatreBroadcastEvent*>(event)->mWatchedMovieCompletely);
}

// A level transition: the start gives the mission manager the level and the level object its level,
// zone mask and flags (the two bit-field bytes as one word, the second high); the finish resets the
// game; after loading every manager starts afresh and the players are given to their controllers
// again.
void LevelTransitionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cLevelTransitionBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = AI(owner);
    cHandlerServices* services = Services(owner);
    if (!ai || !services) return;
    const auto* transition = static_cast<const cLevelTransitionBroadcastEvent*>(event);
    switch (transition->mAction) {
        case 0: {
            cLevel* level = ai->GetLevel();
            if (!level) return;
            char name[cLevelTransitionBroadcastEvent::NAME_LENGTH];
            SafeStrCopy(name, transition->mName, sizeof(name));
            if (cMissionManager* missions = ai->GetMissionManager())
                missions->SetLevel(name, transition->mCurrentLevel);
            const uint32_t flags = (transition->mFlags[0] ? 1u : 0u) | (transition->mFlags[1] ? 0x100u : 0u);
            const bool hasZoneMask = transition->mLevelConditionalFlag != 0;
            level->StartTransition(transition->mCurrentLevel, hasZoneMask, transition->mLevelConditionalFlag, flags);
            break;
        }
        case 1:
            ai->OnLevelTransitionFinishing();
            ai->PostPhysicsUpdate(0.0f);
            services->GameDataTakeScene(owner);
            // The frames recorded are the ending level's objects, and they lie in its memory region, as
            // do the model instances the actors were first drawn with.
            owner->ResetReplayBuffers();
            if (cActorManager* actors = owner->GetActorManager()) actors->ReleaseModelInstances();
            break;
        case 2:
            ai->Init();
            owner->RefreshPlayerOwnership();
            break;
        default: break;
    }
}
// A radio call answered and played, ended, or played again from a radio line, on every machine. The
// names come from a peer: a kind outside 1 to 3, a player outside 0 to 3, or names that find no call
// of a loaded mission drop the event.
void WalkieTalkieHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cWalkieTalkieBroadcastEvent::TYPE) || !owner) return;
    cAIManager* ai = AI(owner);
    cMissionManager* missions = ai ? ai->GetMissionManager() : nullptr;
    cDialogueManager* dialogue = ai ? ai->GetDialogueManager() : nullptr;
    if (!missions || !dialogue) return;
    auto* call = static_cast<cWalkieTalkieBroadcastEvent*>(event);
    if (call->mAction < 1 || call->mAction > 3 || !IsPlayerIndex(call->mUserPlayer)) {
        dbPrintf("WalkieTalkie %d for player %d: out of range, dropped\n", call->mAction, call->mUserPlayer);
        return;
    }
    cGameActor* talker = owner->GetPlayer(call->mUserPlayer);
    if (call->mAction == 2) {
        if (talker) talker->GetStatusInfo().mOnRadio = false;
        dialogue->EndConversation(call->mUserPlayer);
        if (auto* players = static_cast<cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI)))
            players->EndWalkieTalkieCall(call->mUserPlayer);
        if (cAVManager* av = ai->GetAVManager()) av->PostEvent(cMissionManager::AV_RADIO_MISSED);
        return;
    }
    call->mMissionName[cWalkieTalkieBroadcastEvent::NAME_LENGTH - 1] = '\0';
    call->mPhoneNodeName[cWalkieTalkieBroadcastEvent::NAME_LENGTH - 1] = '\0';
    cMissionAction* phone = missions->FindPhoneCall(call->mPhoneNodeName, call->mMissionName);
    if (!phone) {
        dbPrintf("WalkieTalkie: no call %s of mission %s, dropped\n", call->mPhoneNodeName, call->mMissionName);
        return;
    }
    if (call->mAction == 3) {
        dialogue->EndConversation(call->mUserPlayer);
    } else {
        cMissionManager::tRadioCall entry = missions->GetCurrentRadioCall();
        if (entry.mCall != phone) {
            entry.mMission = missions->FindMission(call->mMissionName);
            entry.mCall = phone;
        }
        missions->AnswerCall(entry);
    }
    if (talker) talker->GetStatusInfo().mOnRadio = true;
    // The call's first conversation node plays from its first line, or from the radio line.
    cMissionDialogue* node = nullptr;
    for (cMissionAction* child = phone->GetFirstAction(); child && !node; child = child->GetNextAction())
        if (child->GetType() == cMissionDialogue::TYPE) node = static_cast<cMissionDialogue*>(child);
    const int32_t first = call->mAction == 3 ? call->mResumeDialogIndex : node ? node->mDialogue[0] : 0;
    dialogue->StartCall(owner->GetPlayer(call->mUserPlayer), node, first);
    dbLog("[RADIO] Call %s played for player %d\n", phone->GetName(), call->mUserPlayer);
}
}  // namespace

void RegisterSessionHandlers(tHandlerTable table) {
    table[cWalkieTalkieBroadcastEvent::TYPE] = WalkieTalkieHandler;
    table[cHostBootBroadcastEvent::TYPE] = HostBootHandler;
    table[cSyncRandomSeedsBroadcastEvent::TYPE] = SyncRandomSeedsHandler;
    table[cDayNightTransitionBroadcastEvent::TYPE] = DayNightTransitionHandler;
    table[cStopCinematicBroadcastEvent::TYPE] = StopCinematicHandler;
    table[cTickerBroadcastEvent::TYPE] = TickerHandler;
    table[cRemotePlayerReadyBroadcastEvent::TYPE] = RemotePlayerReadyHandler;
    table[cVideoActionBroadcastEvent::TYPE] = VideoActionHandler;
    table[cPlayCinematicBroadcastEvent::TYPE] = PlayCinematicHandler;
    table[cMissionTriggerBroadcastEvent::TYPE] = MissionTriggerHandler;
    table[cMissionActionExecuteBroadcastEvent::TYPE] = MissionActionExecuteHandler;
    table[cMissionManageBroadcastEvent::TYPE] = MissionManageHandler;
    table[cCharacterLoadingBroadcastEvent::TYPE] = CharacterLoadingHandler;
    table[cPostWatchMovieInTheatreBroadcastEvent::TYPE] = PostWatchMovieInTheatreHandler;
    table[cLevelTransitionBroadcastEvent::TYPE] = LevelTransitionHandler;
}

}  // namespace broadcasthandlers
