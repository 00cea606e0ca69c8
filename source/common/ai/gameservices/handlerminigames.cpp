// The game's answers of the handler services about minigames: the running minigame's shared steps,
// the arena the minigame levels share and where the zombies they mark stand.
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegrell.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/prestigeawardworld.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/interface/kccrankgameinterface.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/minigamemanager/minigamebiketutorial.h"
#include "source/common/ai/minigamemanager/minigamebountyhunter.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamehamstroball.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/minigamemanager/minigameshootinggallery.h"
#include "source/common/ai/minigamemanager/minigametank.h"
#include "source/common/ai/missionmanager/missionpresentationactions.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "library/systemlib/common/debug.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// The KC pair, the crank and the grabbing blob reach the scene's button games. The microgame booths' start and
// stop, price and queries answer in the shared services; their players' claims are the booth's control marks.

namespace {

// Tells the economy AI's OnSync that the event is a gate hack one; it must differ from the giant
// wheel's number.
constexpr int32_t GATE_HACK_KIND = 5;
constexpr int32_t GIANT_WHEEL_KIND = 9;

cEconomyAI* Economy(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEconomyAI() : nullptr;
}

cMiniGameManager* MiniGames(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

// The running minigame, null while none runs.
cMiniGameInterface* Running(cScene* scene) {
    // Without a manager the type becomes MINIGAME_NONE, so the return below takes its null branch
    // and the null manager is not used.
    cMiniGameManager* minigames = MiniGames(scene);
    const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    return type != cMiniGameManager::MINIGAME_NONE ? minigames->GetMiniGameByType(type) : nullptr;
}

// The cast gives null both when no minigame runs and when a different one does, so the callers
// need a single null check.
cMiniGameHamstroBall* RunningBall(cScene* scene) { return dynamic_cast<cMiniGameHamstroBall*>(Running(scene)); }

// Unpacks the step's numbered values into the ball minigame's own calls. RunMinigameStep has
// already cast the running game, which is why the ball comes as a reference; a step that is not a
// ball step falls through to the default.
void RunBallStep(cMiniGameHamstroBall& ball, eMinigameStep step, const tMinigameStepArgs& args) {
    switch (step) {
        // The last two values change places on the way: values 3, 10, 1 become OnBumperHit(3, 1,
        // 10).
        case eMinigameStep::BALL_SCORE: ball.OnBumperHit(args.mValues[0], args.mValues[2], args.mValues[1]); break;
        case eMinigameStep::BALL_PLAYERS: ball.OnBallContact(args.mValues[0], args.mValues[1]); break;
        case eMinigameStep::BALL_BUMPER_ZOMBIE: ball.SetBouncerZombie(args.mValues[0], args.mZombie); break;
        case eMinigameStep::BALL_BUMPER: ball.ActivateBouncer(args.mValues[0]); break;
        case eMinigameStep::BALL_PLAYER: ball.SetCarrier(args.mValues[0]); break;
        default: break;
    }
}

}  // namespace

bool cGameHandlerServices::IsBallOfMinigame(const cDynamicProp* prop) {
    const cMiniGameHamstroBall* ball = RunningBall(mScene);
    // The match is made by instance id, not by pointer, against the ids that TellBallMinigame
    // handed to the minigame.
    return ball != nullptr && prop != nullptr && ball->IsPlayersBall(prop->GetInstanceId());
}

void cGameHandlerServices::TellBallMinigame(cGameActor* actor, cDynamicProp* prop) {
    cMiniGameHamstroBall* ball = RunningBall(mScene);
    if (ball == nullptr || actor == nullptr || mScene == nullptr) return;
    // The actor is turned into a player index by comparing it with the scene's players; an actor
    // who is no player changes nothing. A null prop hands over -1, which FindBallOfPlayer reads as
    // having no ball.
    for (int32_t player = 0; player < cMiniGameInterface::NUM_PLAYERS; ++player)
        if (static_cast<cGameActor*>(mScene->GetPlayer(player)) == actor) ball->SetAssociatedBall(player, prop != nullptr ? prop->GetInstanceId() : -1);
}

cDynamicProp* cGameHandlerServices::FindBallOfPlayer(int32_t player) {
    const cMiniGameHamstroBall* ball = RunningBall(mScene);
    // The range check has to come before the lookup below, because the player number indexes
    // mPlayers directly.
    if (ball == nullptr || player < 0 || player >= cMiniGameInterface::NUM_PLAYERS) return nullptr;
    const int32_t id = ball->mPlayers[player].mAssociatedBall;
    cHamstroBallWorld* world = GetHamstroBallWorld();
    // A negative id means the player has no ball, so the world is not asked for it.
    return world != nullptr && id >= 0 ? world->GetProp(mScene, id) : nullptr;
}

void cGameHandlerServices::SetKCPartner(cGameActor* player, cGameActor* boss) {
    // The link is written on the player's status alone; the boss's status is not touched. It is
    // kept as an actor handle, not as a plain pointer.
    if (player != nullptr) player->GetStatusInfo().mButtonMinigame.mKCPartner = tActorHandle::Of(boss);
}

void cGameHandlerServices::SetPairing(cGameActor* boss, cGameActor* player, bool on) {
    // Both sides get the same mark, and a missing partner does not stop the other from being set
    // or cleared.
    for (cGameActor* actor : {boss, player})
        if (actor != nullptr) actor->GetStatusInfo().mButtonMinigame.mKCGame = on;
}

void cGameHandlerServices::LinkBattlePair(cGameActor* boss, cGameActor* player) {
    if (cKCMinigameInterface* game = mScene != nullptr ? mScene->GetKCMinigameInterface() : nullptr)
        game->Start(boss, player);
}

void cGameHandlerServices::TellBlobTracker(cGameActor* actor) {
    cBlobWiggleGameInterface* game = mScene != nullptr ? mScene->GetBlobWiggleGameInterface() : nullptr;
    // Both the actor and the game are checked before the struggle mark is set, so an actor is not
    // marked as struggling when there is no game to start.
    if (actor == nullptr || game == nullptr) return;
    actor->GetStatusInfo().mButtonMinigame.mBlobStruggle = true;
    game->Start(actor);
}

// Works in three stages. The first group of steps is performed here in full and returns before the
// shared services see it. The remaining steps go to cHandlerServices first, and then the camera,
// the economy or the running minigame adds its part. A new step must be placed with care: above
// the base call it replaces the shared behaviour, below it adds to it, and past the Running check
// it takes effect just while a minigame runs.
void cGameHandlerServices::RunMinigameStep(eMinigameStep step, const tMinigameStepArgs& args) {
    // A machine joining the KXR match in progress prepares the show's interface, then starts in join
    // mode with the running match's time and the four scores.
    if (step == eMinigameStep::LAWNMOWER_MISSION_FIRST) {
        cMissionKXRMatch::Prepare(mScene);
        // The joining machine sees the bikes and takes the ride's zones, as the match's own machines do.
        cMiniGameManager* minigames = MiniGames(mScene);
        // The tutorial is looked up by its type, not as the running minigame, so the ride can
        // start on a machine where another minigame or none is current.
        auto* tutorial = minigames != nullptr ? dynamic_cast<cMiniGameBikeTutorial*>(
                                                    minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_BIKETUTORIAL))
                                              : nullptr;
        if (tutorial != nullptr) tutorial->StartRide();
        return;
    }
    if (step == eMinigameStep::LAWNMOWER_MISSION_SECOND) {
        // Value 0 is passed as a flag. The address of value 1 is handed over as the start of the
        // scores, so the four scores must lie next to each other in values 1 to 4.
        cMissionKXRMatch::Start(mScene, args.mValues[0] != 0, args.mFloat, &args.mValues[1]);
        return;
    }
    if (step == eMinigameStep::BOSS_MINIGAME) {
        // The values mix numbers and flags: 0 and 2 are passed as numbers, 1 and 3 as true when
        // not zero. Sender and receiver have to agree on this order.
        BossUtilApplyBossMinigame(mScene, args.mActors[0], args.mActors[1], args.mValues[0], args.mValues[1] != 0,
                                  args.mValues[2], args.mFloat, args.mValues[3] != 0);
        return;
    }
    if (step == eMinigameStep::TEST_OF_STRENGTH) {
        RunTestOfStrength(args.mActors[0], args.mProps[0]);
        return;
    }
    if (step == eMinigameStep::HANGMAN_DISARM) {
        // The running hangman battle performs it here, as on every machine; never asked again.
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
        // A dynamic_cast of null is null, so having no battle manager, no active battle or a
        // battle of another kind all end in the same skipped call. The fan and gunship steps below
        // rely on this too.
        auto* hangman = dynamic_cast<cBattleHangman*>(battles != nullptr ? battles->GetFirstActiveBattle() : nullptr);
        if (hangman != nullptr) hangman->PerformDisarm(args.mActors[0], args.mVectors[0], args.mValues[0] != 0);
        return;
    }
    if (step == eMinigameStep::FAN_HIT) {
        // The bike's blow on the struck prop, on every machine: its damage at the contact and its push.
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
        auto* fan = dynamic_cast<cBattleUltimateFan*>(battles != nullptr ? battles->GetFirstActiveBattle() : nullptr);
        // The two vectors have different roles and are separated by the float in the call: vector
        // 0 goes before it and vector 1 after it.
        if (fan != nullptr) fan->ApplyBikeImpact(args.mProps[0], args.mVectors[0], args.mFloat, args.mVectors[1]);
        return;
    }
    if (step == eMinigameStep::GUNSHIP) {
        // The running gunship battle receives it by action: a blast, its scenery destroyed, a trail.
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
        auto* gunship = dynamic_cast<cBattleGunship*>(battles != nullptr ? battles->GetFirstActiveBattle() : nullptr);
        if (gunship == nullptr) return;
        // Value 0 picks the action and value 1 names the blast for actions 0 and 1, so values 1, 4
        // destroy blast 4. Action 2 takes its two points from the vectors instead, and another
        // action number does nothing.
        if (args.mValues[0] == 0) gunship->Blast(args.mValues[1]);
        if (args.mValues[0] == 1) gunship->DestroyBlast(args.mValues[1]);
        if (args.mValues[0] == 2) gunship->StartTrail(args.mVectors[0], args.mVectors[1]);
        return;
    }
    if (step == eMinigameStep::KC_PROMPT || step == eMinigameStep::KC_BUTTON_START ||
        step == eMinigameStep::KC_BUTTON_END) {
        // The crank game belongs to the scene, not to the minigame manager, so its three steps
        // work without a running minigame. They return before the shared services are called.
        cKCCrankGameInterface* crank = mScene != nullptr ? mScene->GetKCCrankGameInterface() : nullptr;
        if (crank == nullptr) return;
        if (step == eMinigameStep::KC_PROMPT)
            crank->Start(args.mActors[0]);
        else if (step == eMinigameStep::KC_BUTTON_START)
            crank->BeginCranking();
        else
            crank->End();
        return;
    }
    // Steps that were not finished above reach the shared services first, and what follows is the
    // game's addition. Returning early below therefore does not undo what the shared services did.
    cHandlerServices::RunMinigameStep(step, args);
    // The KC's battle camera and its end are the camera director's.
    if (step == eMinigameStep::KC_BATTLE_CAMERA || step == eMinigameStep::CAMERA_DEFAULT) {
        cCameraDirector* director = mScene != nullptr ? mScene->GetCameraDirector() : nullptr;
        if (director == nullptr) return;
        if (step == eMinigameStep::KC_BATTLE_CAMERA) {
            // The battle camera is given both actors of the step, while the default camera needs
            // none.
            director->UpdateBattleCamera(args.mActors[0], args.mActors[1]);
        } else {
            director->RestoreDefaultMode();
        }
        return;
    }
    if (step == eMinigameStep::MICROGAME_ANIM) {
        // The economy AI receives this step directly. It has to stay above the Running check, or a
        // microgame step would be lost whenever no minigame is being played.
        if (cEconomyAI* economy = Economy(mScene))
            economy->SendToMicroGame(args.mValues[0], static_cast<uint32_t>(args.mValues[1]), args.mValues[2]);
        return;
    }
    // From here on the step is meant for the minigame in progress. With none running it is
    // dropped, and the casts in the cases below also drop a step that belongs to a different
    // minigame from the one running.
    cMiniGameInterface* game = Running(mScene);
    if (game == nullptr) return;
    switch (step) {
        case eMinigameStep::POINTS: {
            cMinigamePointsChangeBroadcastEvent points;
            // The three values are packed into a points event because OnPointsChange takes one.
            // The event is local and goes straight to the running minigame; it is not broadcast
            // again.
            points.Set(args.mValues[0], args.mValues[1], args.mValues[2]);
            game->OnPointsChange(points);
            break;
        }
        case eMinigameStep::SET_FINISHED: game->mMidgameSent = 1; break;
        case eMinigameStep::PIKE:
            // The cast is the guard here: a late pike step that arrives while another minigame
            // runs finds no pike and is ignored.
            if (auto* pike = dynamic_cast<cMiniGamePike*>(game))
                pike->OnPikeEvent(args.mValues[0], args.mValues[1], args.mValues[2], args.mValues[3]);
            break;
        case eMinigameStep::GALLERY_SPAWN_TARGET:
            // The last two values are swapped, and value 2 counts as true when it is exactly 1.
            // Values 2, 1, 1, 5 become OpenOrCloseStation(2, true, 5, true).
            if (auto* gallery = dynamic_cast<cMiniGameShootingGallery*>(game))
                gallery->OpenOrCloseStation(args.mValues[0], args.mValues[1] != 0, args.mValues[3], args.mValues[2] == 1);
            break;
        case eMinigameStep::GALLERY_INDEX:
            if (auto* gallery = dynamic_cast<cMiniGameShootingGallery*>(game)) {
                // Value 0 says which gallery event happened and value 1 is that event's argument.
                // An unknown event number is ignored.
                switch (args.mValues[0]) {
                    case cMiniGameShootingGallery::EVENT_JAM: gallery->OnJamGuns(args.mValues[1]); break;
                    case cMiniGameShootingGallery::EVENT_JACKPOT: gallery->OnJackpot(args.mValues[1]); break;
                    case cMiniGameShootingGallery::EVENT_AUTO_SHOT: gallery->OnAutoShot(args.mValues[1]); break;
                    case cMiniGameShootingGallery::EVENT_GUN_FREE: gallery->OnGunFree(args.mValues[1]); break;
                    default: break;
                }
            }
            break;
        case eMinigameStep::LAWNMOWER_INDEX:
            if (auto* mower = dynamic_cast<cMiniGameLawnmower*>(game)) mower->OnLawnmowerEvent(args.mValues[0], args.mValues[1]);
            break;
        case eMinigameStep::BALL_SCORE:
        case eMinigameStep::BALL_PLAYERS:
        case eMinigameStep::BALL_BUMPER_ZOMBIE:
        case eMinigameStep::BALL_BUMPER:
        case eMinigameStep::BALL_PLAYER:
            // The five ball steps share one cast and are then told apart in RunBallStep. A new
            // ball step has to be added in both switches, or it ends in one of the defaults.
            if (auto* ball = dynamic_cast<cMiniGameHamstroBall*>(game)) RunBallStep(*ball, step, args);
            break;
        case eMinigameStep::TANK_LEAVE_TARGET:
        case eMinigameStep::TANK_TAKE_TARGET:
            if (auto* tank = dynamic_cast<cMiniGameTank*>(game)) {
                // One call serves both directions: the first argument is the statue being taken,
                // the second the one being left, and -1 fills the other place. Taking statue 3
                // gives (3, -1), leaving it gives (-1, 3).
                if (step == eMinigameStep::TANK_TAKE_TARGET)
                    tank->OnStatueAction(args.mValues[0], -1);
                else
                    tank->OnStatueAction(-1, args.mValues[0]);
            }
            break;
        case eMinigameStep::TANK_SPAWN:
            if (auto* tank = dynamic_cast<cMiniGameTank*>(game)) tank->OnDropperDown(args.mValues[0]);
            break;
        case eMinigameStep::TANK_FIRE:
            if (auto* tank = dynamic_cast<cMiniGameTank*>(game)) tank->OnDropperGroup(args.mValues[0]);
            break;
        case eMinigameStep::BOUNTY_MARK:
            if (auto* bounty = dynamic_cast<cMiniGameBountyHunter*>(game)) bounty->OnPitArrival(args.mValues[0]);
            break;
        case eMinigameStep::BOUNTY_RESET:
            if (auto* bounty = dynamic_cast<cMiniGameBountyHunter*>(game)) bounty->OnJackpotAppears();
            break;
        case eMinigameStep::BOUNTY_INDEX:
            if (auto* bounty = dynamic_cast<cMiniGameBountyHunter*>(game)) bounty->OnJackpotHit(args.mValues[0]);
            break;
        case eMinigameStep::BOUNTY_SPAWN_WAVE:
            // The second value counts as a flag by its low byte alone: 0x101 gives true, while
            // 0x100 gives false although the whole number is not zero.
            if (auto* bounty = dynamic_cast<cMiniGameBountyHunter*>(game))
                bounty->SpawnWave(args.mValues[0], (args.mValues[1] & 0xFF) != 0);
            break;
        case eMinigameStep::ELKHORN_INDEX:
            if (auto* elkhorn = dynamic_cast<cMiniGameElkhorn*>(game)) elkhorn->OnSpawnButton(args.mValues[0]);
            break;
        case eMinigameStep::ELKHORN_SPAWN_WAVE:
            if (auto* elkhorn = dynamic_cast<cMiniGameElkhorn*>(game))
                elkhorn->SpawnBatch(args.mValues[0], args.mValues[1], args.mValues[2], args.mValues[3]);
            break;
        case eMinigameStep::END_CALLBACK: {
            // Each machine keeps its own result; the results are final once every player has reported,
            // or at once outside a connected session.
            cMiniGameManager* minigames = MiniGames(mScene);
            // A connected session that still waits for a player leaves mResultsFinal as it was, so
            // a later END_CALLBACK has to ask again. With no services to ask, the results become
            // final at once.
            cMiniGameServices* services = minigames != nullptr ? minigames->GetServices() : nullptr;
            if (!IsNetworkSessionActive() || services == nullptr || services->HaveAllPlayersReported())
                game->mResultsFinal = 1;
            break;
        }
        default: break;
    }
}

// Gives the number of entries in the table that a step's index refers to. The counts come from the
// constants of the classes that own the tables, so they follow when a table grows. A step that is
// not named here gets the shared services' answer.
int32_t cGameHandlerServices::GetMinigameTableSize(eMinigameStep step) {
    if (step == eMinigameStep::PIKE) return cMiniGamePike::NUM_DROP_POINTS;
    if (step == eMinigameStep::GUNSHIP) return cBattleGunshipDestructionManager::NUM_BLAST_POINTS;
    if (step == eMinigameStep::GALLERY_INDEX) return cMiniGameShootingGallery::NUM_STATIONS;
    if (step == eMinigameStep::LAWNMOWER_INDEX) return cMiniGameLawnmower::NUM_DROPPERS;
    if (step == eMinigameStep::TANK_TAKE_TARGET) return cMiniGameTank::NUM_STATUES;
    if (step == eMinigameStep::TANK_SPAWN) return cMiniGameTank::NUM_DROPPERS;
    // The pit names a zombie of the manager's array, the jackpot hit one of the four players.
    if (step == eMinigameStep::BOUNTY_MARK) return cZombieManager::MAX_ZOMBIES;
    if (step == eMinigameStep::BOUNTY_INDEX) return cMiniGameInterface::NUM_PLAYERS;
    return step == eMinigameStep::MICROGAME_ANIM ? cEconomyAI::NUM_SLOTS : cHandlerServices::GetMinigameTableSize(step);
}

void cGameHandlerServices::ResetMinigameObjects(int32_t type) {
    // The minigame is found by the given type, whether or not it is running. A type that is not
    // the lawnmower game fails the cast and nothing is reset.
    cMiniGameManager* minigames = MiniGames(mScene);
    if (auto* mower = minigames != nullptr ? dynamic_cast<cMiniGameLawnmower*>(minigames->GetMiniGameByType(type)) : nullptr)
        mower->ResetMiniGameObjects();
}

void cGameHandlerServices::StoreMicroGameLevel(int32_t kind, int32_t value) {
    // The level is kept in the player data tracker as a count filed under the kind. Without game
    // data or a tracker the value is not stored.
    const cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->SetCountByType(kind, value);
}

void cGameHandlerServices::CallGiantWheelSync(const cGiantWheelSyncBroadcastEvent& event) {
    // The kind passed along must match the event's class, since both sync calls go through the
    // same OnSync name.
    if (cEconomyAI* economy = Economy(mScene)) economy->OnSync(GIANT_WHEEL_KIND, event);
}

void cGameHandlerServices::CallGateHackSync(const cGateHackSyncBroadcastEvent& event) {
    if (cEconomyAI* economy = Economy(mScene)) economy->OnSync(GATE_HACK_KIND, event);
}

int32_t cGameHandlerServices::GetMinigamePlayerSlot(int32_t position) {
    const cMiniGameInterface* game = Running(mScene);
    // Slot 0 is also the answer when no minigame runs, so a caller that must tell the two apart
    // has to check for a running minigame itself.
    return game != nullptr ? game->GetPlayerSlot(position) : 0;
}

void cGameHandlerServices::GetMinigameResults(int32_t* score, int32_t* points) {
    // With no running minigame neither output is written, so the caller should give both a value
    // before calling.
    if (cMiniGameInterface* game = Running(mScene)) game->LockResults(score, points);
}

void cGameHandlerServices::TellMinigameZombieDamaged(const cZombieTakingDamageBroadcastEvent& event) {
    // This goes to the manager, not to the running minigame, so it is passed on even when none is
    // current. The zombie created notice below works the same way.
    if (cMiniGameManager* minigames = MiniGames(mScene)) minigames->OnZombieTakingDamage(event);
}

void cGameHandlerServices::TellMinigameZombieCreated(cZombieInfo* zombie) {
    if (cMiniGameManager* minigames = MiniGames(mScene)) minigames->OnZombieSpawned(zombie);
}

void cGameHandlerServices::TellMinigameFreed(cGameActor* actor, cZombieInfo*) {
    // The freed actor is what the minigame hears about; the zombie is not passed on.
    if (cMiniGameInterface* game = Running(mScene)) game->OnZombieGrappleEnd(actor, 0);
}

int32_t cGameHandlerServices::DrawFactoryZombieClass() {
    cMiniGameInterface* game = Running(mScene);
    const int32_t drawn = game != nullptr ? game->PickZombieBodyType() : 0;
    // The class is used as an index below NUM_CLASSES, so a draw outside that range falls back to
    // class 0, as does having no running minigame. A draw of -1 or of NUM_CLASSES itself both give
    // 0.
    return drawn >= 0 && drawn < tFactorySpawnList::NUM_CLASSES ? drawn : 0;
}

// The minigame's factory is a mission factory made for the list: eight kinds a time, performed as the
// mission action is.
void cGameHandlerServices::ExecuteFactorySpawnList(const cMissionActionExecuteBroadcastEvent& execute,
                                                   const tFactorySpawnList& list) {
    // The warehouse is found by the hash of its name in the scene's layout. A missing layout or a
    // list without a name leaves the object null, and the name is not hashed in that case.
    cLayoutObjectManager* layout = mScene != nullptr ? mScene->GetLayoutObjectManager() : nullptr;
    const cAssetFactoryObject* object = layout != nullptr && list.mWarehouse != nullptr
                                            ? layout->FindByHash(HashName(list.mWarehouse), nullptr)
                                            : nullptr;
    // The lookup goes by name hash alone, so the object's type must be checked too: a different
    // kind of layout object could carry the name. On failure the log line is the sole trace and
    // nothing is stocked.
    if (object == nullptr || object->GetType() != cZombieWarehouse::TYPE) {
        dbLog("[Minigame] no zombie warehouse \"%s\" to stock\n", list.mWarehouse != nullptr ? list.mWarehouse : "");
        return;
    }
    // With eight kinds a pass, a list of 20 entries runs with first at 0, 8 and 16, as long as
    // NUM_CLASSES is above 16. The second bound stops the loop when the entry count is larger than
    // the list's classes, and an empty list makes no factory.
    for (int32_t first = 0; first < list.mNumEntries && first < tFactorySpawnList::NUM_CLASSES;
         first += cMissionZombieFactory::NUM_KINDS) {
        // A fresh factory is built for each pass, so the kinds of one group do not carry over into
        // the next. It lives on the stack and is gone when the pass ends.
        cMissionZombieFactory factory;
        factory.SetFromSpawnList(list, first);
        factory.Execute(mScene, execute);
    }
}

bool cGameHandlerServices::IsGameShowEventComplete() {
    const cMiniGameInterface* game = Running(mScene);
    // With no running minigame the answer is false, so a show that has already been taken down
    // does not count as complete.
    return game != nullptr && game->GetState() == cMiniGameInterface::STATE_FINISHED;
}

bool cGameHandlerServices::SetupArena(int32_t level) {
    cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    // False means the scene has no arena manager to ask. True says that the setup was requested,
    // not how it turned out.
    if (arena == nullptr) return false;
    arena->SetupArena(level);
    return true;
}

COORD3 cGameHandlerServices::GetZombiePosition(const cZombieInfo* zombie) {
    // A missing zombie is placed at the origin, which looks like any other position, so callers
    // that care must check for null first.
    return zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

int32_t cGameHandlerServices::GetBattleState(int32_t index) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // State 0 also stands for a missing battle manager.
    return battles != nullptr ? battles->GetBattleState(index) : 0;
}

namespace {
cBattleGrell* RunningGrellBattle(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // Just the first active battle is considered. If it is not the grell battle the cast gives
    // null, even if a grell battle were active behind it.
    cBattleInterface* running = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    return dynamic_cast<cBattleGrell*>(running);
}
}  // namespace

int32_t cGameHandlerServices::GetActiveBattlePoseCount() {
    // This count is the bound for the index given to PoseZombieInBattle. Outside the grell battle
    // it is 0, so a loop over it does not run at all.
    return RunningGrellBattle(mScene) != nullptr ? cBattleGrell::NUM_POSED : 0;
}

void cGameHandlerServices::PoseZombieInBattle(cZombieInfo* zombie, int32_t index) {
    // The index comes first in the battle's call, the reverse of this method's own order.
    if (cBattleGrell* grell = RunningGrellBattle(mScene)) grell->PoseZombie(index, zombie);
}

bool cGameHandlerServices::IsBattleActive(int32_t entry) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* running = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    // A running battle can only have come from a battle manager, so checking the battle also
    // covers the manager used to look up its index.
    return running != nullptr && battles->GetBattleIndex(running) == entry;
}

cZombieInfo* cGameHandlerServices::GetBountyZombie(int32_t index) {
    cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    // A negative index is turned away before the manager is asked, so it can serve as a mark for
    // no zombie.
    cZombieInfo* zombie = zombies != nullptr && index >= 0 ? zombies->GetZombieInfo(index) : nullptr;
    // A record that is not in use is answered as null, so an index kept after its zombie has gone
    // does not lead to a free record.
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

COORD3 cGameHandlerServices::GetMinigameCentre(int32_t type) {
    const auto* bounty = dynamic_cast<const cMiniGameBountyHunter*>(Running(mScene));
    // The centre is real only when the caller asks for the bounty hunter's type and that minigame
    // is the one running; otherwise the origin is returned.
    return type == cMiniGameBountyHunter::TYPE && bounty != nullptr ? bounty->mPitCentre : COORD3(0.0f, 0.0f, 0.0f);
}
