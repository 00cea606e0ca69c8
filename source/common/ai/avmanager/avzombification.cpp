// The zombification on the AV manager: the test that lets a survivor's death turn into its cutscene,
// the cutscene's start, and at its end the survivors turned into zombies or brought back.
#include <algorithm>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/zombification.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/survivorsounds.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t ZOMBIFIED_BODY_TYPE = 32;
constexpr int32_t ZOMBIFIED_HEALTH_ATTACK = 36;
constexpr int32_t SURVIVOR_EVENT_RESTORED = 1;
constexpr int32_t SURVIVOR_EVENT_TURNED = 3;
constexpr int32_t NUM_NPC_SLOTS = 10;

cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

void SendSurvivorEvent(cBroadcastManager& broadcasts, const cAssetFactoryObject& survivor, int32_t kind) {
    cSurvivorEventDataBroadcastEvent event;
    event.mNPCDefinition = survivor.GetNameHash();
    event.mSurvivorType = kind;
    broadcasts.Broadcast(event, __FILE__, __LINE__);
}

// The NPC that plays the survivor the definition describes, if one is in the scene.
cNPCActor* FindSurvivorNPC(const cScene& scene, const cAssetFactoryObject& survivor) {
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = scene.GetNPC(slot);
        const cAssetFactoryObject* character = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
        if (character != nullptr && (character == &survivor || character->GetNameHash() == survivor.GetNameHash()))
            return npc;
    }
    return nullptr;
}

}  // namespace

bool cAVManager::TestZombification(cGameActor* killer, cGameActor* survivor) {
    zombification::cZombificationServices& game = *mZombificationServices;
    if (killer == nullptr || survivor == nullptr || game.IsCoopSessionConnected() || game.IsSwitchedOff()) return false;
    const cNPCItem* character = survivor->GetSpawnCharacter();
    const cSurvivorItem* definition = character != nullptr ? character->As<cSurvivorItem>() : nullptr;
    // The definition's "IsZombifiable" is the survivor's one switch: its logic keeps no flag of its own.
    if (definition == nullptr || !definition->mIsZombifiable || !game.HasRoomForZombieBody()) return false;
    zombification::tPlayers players;
    players.mKiller = killer;
    players.mLocal = game.GetLocalPlayer();
    players.mPartner = game.GetPartner();
    players.mCoopRules = game.UsesCoopRules();
    if (!zombification::PlayersAllow(game.GetLevelId(), game.IsBossBattleActive(), players)) return false;
    // A survivor dying while a cutscene is chosen plays in it, marked or not. One that finds both
    // records taken gets its ordinary death rather than none at all.
    if (IsZombificationCutsceneChosen()) return AddZombificationCandidate(definition, false, survivor->GetPosition());
    zombification::tSafeZone zones[zombification::MAX_SAFE_ZONES];
    const int32_t count =
        std::clamp(game.GetSafeZones(zones, zombification::MAX_SAFE_ZONES), 0, zombification::MAX_SAFE_ZONES);
    const int32_t zone = zombification::ChooseSafeZone(killer->GetPosition(), zones, count, players);
    if (zone < 0) return false;
    game.ClearZombies(zones[zone].mLocation, zones[zone].mRadius);
    tDeathSceneQuery query;
    query.mZombiesNearby = game.CountZombiesNear(survivor->GetPosition(), zombification::NEARBY_ZOMBIE_RADIUS);
    query.mBodyKind = definition->mSkeletonSlot;
    // The survivors carry no special flag: a scene that asks for one is never chosen.
    query.mCarriesFlag = false;
    query.mConditionHolds = game.HoldsObject(survivor);
    query.mRandomFraction = game.RandomFraction();
    const int32_t entry = ChooseSurvivorDeathScene(query);
    if (entry < 0) return false;
    return StartZombificationCutscene(definition, entry, definition->mIsZombifiable, survivor->GetPosition(),
                                      zones[zone]);
}

bool cAVManager::StartZombificationCutscene(const cAssetFactoryObject* survivor, int32_t entry, bool turnAllowed,
                                            const COORD3& position, const zombification::tSafeZone& zone) {
    zombification::tCutscene scene;
    if (survivor == nullptr || !zombification::GetCutscene(entry, &scene)) return false;
    if (!AddZombificationCandidate(survivor, scene.mTurns && turnAllowed, position)) return false;
    mZombificationChoice = scene.mRow;
    mSafeZone = zone;
    mSafeZoneChoice = &mSafeZone;
    // A second survivor who turns is already part of the cutscene that plays.
    if (mCandidateRecords[1].mTurns) return true;
    cBroadcastManager* broadcasts = Broadcasts(mScene);
    if (broadcasts == nullptr) return true;
    const char* survivorName = mCandidateRecords[0].mSurvivor->GetName();
    mZombificationCinematic = HashName(scene.mScene);
    cPlayCinematicBroadcastEvent play(mScene->GetLocalUserPlayer(), scene.mScene, false);
    play.SetActorSwap(scene.mActor, survivorName != nullptr ? survivorName : "", zone.mLocation, zone.mHeading);
    play.mRoutingMode = BROADCAST_HOST_ONLY;
    broadcasts->Broadcast(play, __FILE__, __LINE__);
    return true;
}

cZombieInfo* cAVManager::CreateZombifiedSurvivor(const tZombificationRecord& record) {
    cBroadcastManager* broadcasts = Broadcasts(mScene);
    if (record.mSurvivor == nullptr || broadcasts == nullptr) return nullptr;
    const int32_t player = mScene->GetLocalUserPlayer();
    cCreateZombieBroadcastEvent create;
    create.Set(player, record.mPosition, 0.0f, ZOMBIFIED_BODY_TYPE, 0, 0,
               cCreateZombieBroadcastEvent::FLAG_ZOMBIFIED_SURVIVOR, 0);
    create.mZombifiedSurvivorHashName = record.mSurvivor->GetNameHash();
    cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
    if (zombie == nullptr) return nullptr;
    if (record.mHealth > 0) {
        cZombieHealthChangeBroadcastEvent health(zombie, static_cast<float>(record.mHealth), GetLocalPlayer(), nullptr,
                                                 ZOMBIFIED_HEALTH_ATTACK, -1);
        broadcasts->Broadcast(health, __FILE__, __LINE__);
    }
    cTrackZombifiedSurvivorBroadcastEvent track;
    track.mRoutingMode = BROADCAST_HOST_ONLY;
    track.mNPCDefinition = record.mSurvivor->GetNameHash();
    track.mZombieInfo = zombie;
    broadcasts->Broadcast(track, __FILE__, __LINE__);
    return zombie;
}

void cAVManager::EndZombificationCutscene() {
    if (mZombificationChoice == nullptr) return;
    cBroadcastManager* broadcasts = Broadcasts(mScene);
    if (broadcasts != nullptr) {
        for (const tZombificationRecord& candidate : mCandidateRecords) {
            if (candidate.mSurvivor == nullptr || !candidate.mTurns) continue;
            CreateZombifiedSurvivor(candidate);
            SendSurvivorEvent(*broadcasts, *candidate.mSurvivor, SURVIVOR_EVENT_TURNED);
        }
        for (const tZombificationRecord& candidate : mCandidateRecords) {
            if (candidate.mSurvivor == nullptr || candidate.mTurns) continue;
            SendSurvivorEvent(*broadcasts, *candidate.mSurvivor, SURVIVOR_EVENT_RESTORED);
            // A survivor the cutscene took away comes back where it died.
            cNPCActor* npc = FindSurvivorNPC(*mScene, *candidate.mSurvivor);
            if (npc == nullptr) {
                const char* name = candidate.mSurvivor->GetName();
                cSpawnNPCBroadcastEvent spawn(name != nullptr ? name : "", candidate.mPosition, 0.0f, -1);
                broadcasts->Broadcast(spawn, __FILE__, __LINE__);
                npc = FindSurvivorNPC(*mScene, *candidate.mSurvivor);
            }
            // It starts afresh, with nothing of what its logic knew before, and goes back to the party.
            if (cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr) {
                status->ResetSurvivorLogic();
                status->mReturnToParty = true;
            }
        }
    }
    for (tZombificationRecord& candidate : mCandidateRecords) candidate = tZombificationRecord{};
    mZombificationChoice = nullptr;
    // Survivors turned in an earlier level whose zombies are gone get them back.
    for (tZombificationRecord& pending : mPendingRecords) {
        if (pending.mSurvivor == nullptr || pending.mZombieBodyType != -1) continue;
        const tZombificationRecord copy = pending;
        pending = tZombificationRecord{};
        CreateZombifiedSurvivor(copy);
    }
}
