// The game scene's services, in and out in one order.
#include "source/common/core/game.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/ai/gameservices/casinoscreenservices.h"
#include "source/common/ai/gameservices/pikeworld.h"
#include "source/common/ai/gameservices/galleryworld.h"
#include "source/common/ai/gameservices/hattrickworld.h"
#include "source/common/ai/gameservices/stickitworld.h"
#include "source/common/ai/gameservices/wheelbarrowworld.h"
#include "source/common/ai/gameservices/lawnmowerworld.h"
#include "source/common/ai/gameservices/hamstroballworld.h"
#include "source/common/ai/gameservices/tankworld.h"
#include "source/common/ai/gameservices/bountyhunterworld.h"
#include "source/common/ai/gameservices/elkhornworld.h"
#include "source/common/ai/gameservices/gameservices.h"

#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/gameservices/actorproxyservices.h"
#include "source/common/ai/gameservices/bossmoverworld.h"
#include "source/common/ai/gameservices/bulkactorworld.h"
#include "source/common/ai/gameservices/chooserservices.h"
#include "source/common/ai/gameservices/combogarageservices.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/decalservices.h"
#include "source/common/ai/gameservices/dispenserservices.h"
#include "source/common/ai/gameservices/doorservices.h"
#include "source/common/ai/gameservices/dynamicpropservices.h"
#include "source/common/ai/gameservices/environmenteventservices.h"
#include "source/common/ai/gameservices/eventreferences.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/hangmannooserigservices.h"
#include "source/common/ai/gameservices/helicopterservices.h"
#include "source/common/ai/gameservices/hitservices.h"
#include "source/common/ai/gameservices/igoverlayworld.h"
#include "source/common/ai/gameservices/igpauseworld.h"
#include "source/common/ai/gameservices/feservicesworld.h"
#include "source/common/ai/gameservices/itemslotservices.h"
#include "source/common/ai/gameservices/physicsqueryservices.h"
#include "source/common/ai/gameservices/playerweaponservices.h"
#include "source/common/ai/gameservices/propdamageservices.h"
#include "source/common/ai/gameservices/propeffectservices.h"
#include "source/common/ai/gameservices/propnetservices.h"
#include "source/common/ai/gameservices/animgoalnetservices.h"
#include "source/common/ai/gameservices/zombienetservices.h"
#include "source/common/ai/gameservices/propobjectservices.h"
#include "source/common/ai/gameservices/propreactionservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/ai/gameservices/triggervolumeservices.h"
#include "source/common/ai/gameservices/vehicleservices.h"
#include "source/common/ai/gameservices/weaponattackworld.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/gameservices/zombiehitreactionservices.h"
#include "source/common/ai/gameservices/sessionplayerservices.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/ai/gameservices/achievementservices.h"
#include "source/common/ai/gameservices/hudmessageworld.h"
#include "source/common/ai/gameservices/hudmessagesworld.h"
#include "source/common/ai/gameservices/hudinventoryworld.h"
#include "source/common/ai/gameservices/hudoverlaysworld.h"
#include "source/common/ai/gameservices/ighudworlds.h"
#include "source/common/ai/gameservices/hudinfobarworld.h"
#include "source/common/ai/gameservices/hudnpcworld.h"
#include "source/common/ai/gameservices/hudplayerworld.h"
#include "source/common/ai/gameservices/prestigeawardworld.h"
#include "source/common/ai/gameservices/minigameservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/gameservices/moraleworld.h"
#include "source/common/ai/gameservices/tutorialworld.h"
#include "source/common/ai/gameservices/proppassservices.h"
#include "source/common/ai/gameservices/shotworldservices.h"
#include "source/common/ai/gameservices/survivorworldservices.h"
#include "source/common/ai/gameservices/zombiemeter.h"
#include "source/common/ai/gameservices/npcpartyworld.h"
#include "source/common/ai/gameservices/safehouseworld.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/ai/gameservices/zombieragdollservices.h"
#include "source/common/ai/gameservices/zombietankservices.h"
#include "source/common/ai/gameservices/zombificationservices.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/scene.h"

namespace {
int32_t gInstalled = 0;

cAVManager* GetAVManager(cScene& scene) {
    cAIManager* ai = scene.GetAIManager();
    return ai != nullptr ? ai->GetAVManager() : nullptr;
}

cComboGarageManager* GetComboGarage(cScene& scene) {
    cAIManager* ai = scene.GetAIManager();
    return ai != nullptr ? ai->GetComboGarageManager() : nullptr;
}
}  // namespace

cGameServices::cGameServices(cScene& scene) : mScene(scene) {
    // The process-wide answers read the objects they are handed, so one set serves every scene.
    if (gInstalled++ == 0) {
        InstallPhysicsQueryServices();
        InstallActorProxyServices();
        InstallPropDamageServices();
        InstallPropReactionServices();
        InstallPropNetServices();
        InstallAnimGoalNetServices();
        InstallZombieNetServices();
        // The special props' own services.
        InstallDoorServices();
        InstallPushableServices();
        InstallVehicleServices();
        InstallDispenserServices();
        InstallSlotMachineServices();
        InstallCasinoScreenServices();
        InstallComboStationServices();
        InstallTriggerVolumeServices();
        InstallZombieTankServices();
        InstallHelicopterServices();
        InstallZombieLureServices();
        InstallGameObjectServices();
        InstallDynamicPropServices();
        InstallPropEffectServices();
        InstallPlayerWeaponServices();
        InstallEnvironmentEventServices();
        InstallPropObjectServices();
        InstallHangmanNooseRigServices();
        InstallChooserServices();
        // The pike minigame's arena.
        InstallPikeWorld();
        // The shooting gallery's stations.
        InstallGalleryWorld();
        // The hat trick's cage, buttons and dispensers.
        InstallHatTrickWorld();
        // The wheelbarrow's carts, gates and scoring area; stick-it's cage and stuck props.
        InstallWheelbarrowWorld();
        InstallStickItWorld();
        // The lawnmower's droppers, pens and bikes.
        InstallLawnmowerWorld();
        // The hamstro ball's balls, bouncers and arena light.
        InstallHamstroBallWorld();
        // The tank's statues, droppers and tanks.
        InstallTankWorld();
        // The bounty hunter's pit, spawn points, barriers and jackpot.
        InstallBountyHunterWorld();
        // The elkhorn's pens, droppers and scales.
        InstallElkhornWorld();
        InstallSurvivorWorld();
        // The attack world's zombie answers; combat answers its other questions in the same class.
        InstallWeaponAttackWorld();
        // The rays of shots and of the weapon aim.
        InstallShotWorld();
        // The boss mover's probes, paths and clock.
        InstallBossMoverWorld();
        // The zombie ragdoll slots' world.
        InstallZombieRagdollServices(scene);
        // The hit reaction choice's bikes and trains.
        InstallZombieHitReactionServices();
        // Where the session's players stand, for the together and range tests.
        InstallSessionPlayerSource();
        // The progress record's awards, level-ups and notices.
        InstallPlayerDataTrackerServices();
        // The tutorials' filter, pages and heads-up messages.
        InstallTutorialWorld();
        // The front end's shared services: the quit to the title and what it stops.
        InstallFEServicesWorld();
        // The prestige award rules' and the giant dice's game.
        InstallPrestigeAwardWorld();
        // The HUD's message feed's clock and missions.
        InstallHudMessageWorld();
        // The in-game overlay's hub, clock, HUD record and hand-overs.
        InstallIGOverlayWorld();
        // The pause and game-over menus' holds, progress, session and negotiations.
        InstallIGPauseWorld();
        // The message HUD's queue, hub, clock and session.
        InstallHudMessagesWorld();
        // The info bar's queue, hub, player grab and combo-card pictures.
        InstallHudInfoBarWorld();
        // The health plates' registry, props, partner, camera and portraits.
        InstallHudNpcWorld();
        // The player status HUD's record and status, and the fades' and transition's hub.
        InstallHudPlayerWorld();
        // The inventory HUD's record, items and slots.
        InstallHudInventoryWorld();
        // The overlays HUD's prompt, proximity lists and struggle.
        InstallHudOverlaysWorld();
        // The cinematic, online, watch and boss-battle HUDs' hub, players, clock and battles.
        InstallInGameHudWorlds();
        // The achievement checks' platform service, progress and telemetry.
        InstallAchievementServices();
        // The safe house's level, party, NPCs and broadcasts, and the profile's first-met stream.
        InstallSafeHouseWorld();
        // The NPC party's players, NPCs, locators, clock and records.
        InstallNPCPartyWorld();
        // The survivors' morale: the party, the survivors' command record and the leave event.
        InstallMoraleWorld();
        // The dynamic prop pass's view, modes and streaming inputs.
        InstallPropPassServices();
    }
    // The records are built once the character definitions are in.
    if (cAIManager* ai = scene.GetAIManager())
        if (cSafeHouseManager* safeHouse = ai->GetSafeHouseManager())
            if (cItemManager* items = cItemManager::Instance(); items != nullptr && items->IsLoaded())
                safeHouse->BuildRecords(items);
    mWorldCollision = new (MAP_AI, 0, MEM_PERM) cGameWorldCollisionServices(scene);
    if (cWorldPhysics* world = scene.GetWorldPhysics())
        if (world->mCollisionListener != nullptr) world->mCollisionListener->SetServices(mWorldCollision);
    mBulkActorWorld = new (MAP_AI, 0, MEM_PERM) cGameBulkActorWorld;
    if (cAIManager* ai = scene.GetAIManager()) {
        mBulkActorWorld->mScene = &scene;
        ai->GetBulkActorAIManager().SetWorld(mBulkActorWorld);
    }
    mEventReferences = new (MAP_AI, 0, MEM_PERM) cGameEventReferences(&scene);
    scene.SetEventReferences(mEventReferences);
    mHitServices = new (MAP_AI, 0, MEM_PERM) cGameHitServices(&scene);
    if (cAIManager* ai = scene.GetAIManager()) ai->SetHitServices(mHitServices);
    // The zombie contact rule reads what touches each zombie's body.
    if (cAIManager* ai = scene.GetAIManager()) ai->SetZombieContactSource(GatherZombieBodyContacts);
    mHandlerServices = new (MAP_AI, 0, MEM_PERM) cGameHandlerServices;
    // The handlers queue the game state manager's commands (START CINEMATIC among them).
    if (mHandlerServices != nullptr && cGame::Instance() != nullptr)
        mHandlerServices->mGameState = static_cast<GamestateMan*>(cGame::Instance()->GetGameStateManager());
    if (cAIManager* ai = scene.GetAIManager()) ai->SetHandlerServices(mHandlerServices);
    mZombification = new (MAP_AI, 0, MEM_PERM) cGameZombificationServices(&scene);
    if (cAVManager* av = GetAVManager(scene)) av->SetZombificationServices(mZombification);
    mComboGarage = new (MAP_AI, 0, MEM_PERM) cGameComboGarageServices(&scene);
    if (cComboGarageManager* garage = GetComboGarage(scene)) garage->SetServices(mComboGarage);
    mMiniGames = new (MAP_AI, 0, MEM_PERM) cGameMiniGameServices;
    if (cAIManager* ai = scene.GetAIManager())
        if (cMiniGameManager* miniGames = ai->GetMiniGameManager()) miniGames->SetServices(mMiniGames);
    InstallItemSlotServices(scene);
}

void cGameServices::AnswerDecals(cDecalManager& decals) {
    if (mDecals == nullptr) mDecals = new (MAP_AI, 0, MEM_PERM) cGameDecalServices(&mScene);
    decals.SetServices(mDecals);
}

cGameServices::~cGameServices() {
    if (cAIManager* ai = mScene.GetAIManager())
        if (cMiniGameManager* miniGames = ai->GetMiniGameManager()) miniGames->SetServices(nullptr);
    delete mMiniGames;
    mMiniGames = nullptr;
    if (cDecalManager* decals = mScene.GetDecalManager()) decals->SetServices(nullptr);
    delete mDecals;
    mDecals = nullptr;
    RemoveItemSlotServices(mScene);
    if (cComboGarageManager* garage = GetComboGarage(mScene)) garage->SetServices(nullptr);
    delete mComboGarage;
    mComboGarage = nullptr;
    if (cAVManager* av = GetAVManager(mScene))
        if (av->GetZombificationServices() == mZombification) av->SetZombificationServices(nullptr);
    delete mZombification;
    mZombification = nullptr;
    if (cAIManager* ai = mScene.GetAIManager()) ai->SetHandlerServices(nullptr);
    delete mHandlerServices;
    mHandlerServices = nullptr;
    if (cAIManager* ai = mScene.GetAIManager()) ai->SetZombieContactSource(nullptr);
    if (cAIManager* ai = mScene.GetAIManager()) ai->SetHitServices(nullptr);
    delete mHitServices;
    mHitServices = nullptr;
    // A test may have stood its own references in since.
    if (mScene.GetEventReferences() == mEventReferences) mScene.SetEventReferences(nullptr);
    delete mEventReferences;
    mEventReferences = nullptr;
    if (cAIManager* ai = mScene.GetAIManager()) ai->GetBulkActorAIManager().SetWorld(nullptr);
    delete mBulkActorWorld;
    mBulkActorWorld = nullptr;
    if (cWorldPhysics* world = mScene.GetWorldPhysics())
        if (world->mCollisionListener != nullptr) world->mCollisionListener->SetServices(nullptr);
    delete mWorldCollision;
    mWorldCollision = nullptr;
    if (--gInstalled == 0) {
        RemovePropPassServices();
        RemoveMoraleWorld();
        RemoveSafeHouseWorld();
        RemoveNPCPartyWorld();
        RemoveAchievementServices();
        RemoveIGOverlayWorld();
        RemoveIGPauseWorld();
        RemoveHudPlayerWorld();
        RemoveHudInventoryWorld();
        RemoveHudOverlaysWorld();
        RemoveInGameHudWorlds();
        RemoveHudInfoBarWorld();
        RemoveHudNpcWorld();
        RemoveHudMessagesWorld();
        RemoveHudMessageWorld();
        RemovePrestigeAwardWorld();
        RemoveFEServicesWorld();
        RemoveTutorialWorld();
        RemovePlayerDataTrackerServices();
        RemoveSessionPlayerSource();
        RemoveZombieHitReactionServices();
        RemoveZombieRagdollServices();
        RemoveSurvivorWorld();
        RemoveChooserServices();
        RemoveShotWorld();
        RemoveBossMoverWorld();
        RemoveWeaponAttackWorld();
        RemoveHangmanNooseRigServices();
        RemovePropObjectServices();
        RemoveEnvironmentEventServices();
        RemovePlayerWeaponServices();
        RemovePropEffectServices();
        RemoveDynamicPropServices();
        RemoveGameObjectServices();
        RemoveZombieLureServices();
        RemoveHelicopterServices();
        RemoveZombieTankServices();
        RemoveTriggerVolumeServices();
        RemoveComboStationServices();
        RemoveCasinoScreenServices();
        RemoveSlotMachineServices();
        RemoveDispenserServices();
        RemoveVehicleServices();
        RemovePushableServices();
        RemoveDoorServices();
        RemoveAnimGoalNetServices();
        RemovePropNetServices();
        RemoveZombieNetServices();
        RemovePropReactionServices();
        RemovePropDamageServices();
        RemoveActorProxyServices();
        RemovePhysicsQueryServices();
    }
}

int32_t cGameServices::GetInstalledCount() { return gInstalled; }

cPlayerZombieMeter* cGameServices::CreateZombieMeter() const {
    return new (MAP_AI, 0, MEM_PERM) cGamePlayerZombieMeter(&mScene);
}
