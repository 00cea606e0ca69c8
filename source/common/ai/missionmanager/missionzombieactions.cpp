// The zombie actions: spawns, crates, the factory, removal and the mission's zombie tuning.
#include "source/common/ai/missionmanager/missionzombieactions.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"

namespace {

// Performs the zombie side of missions: placed spawns, timed crates, warehouse stocking, removal
// by radius and changes to the mission's zombie settings. Every action reaches its managers
// through the scene, and most quietly do nothing when one is absent. Single spawns and crate
// rounds build a creation event and hand it to the broadcast manager, while the factory fills a
// stock request and gives it to a warehouse. Start-trigger spawns and factories can run early from
// the mission manager, which leaves a one-shot flag that their normal start uses up. Crates stay
// pending and are ticked each update, counting living zombies before every round.
constexpr int32_t LOOTER_TYPE = 22;
constexpr int32_t FIRST_MERCENARY_TYPE = 23;
// The range is inclusive at both ends, so types 23, 24, 25 and 26 share the one mercenary
// animation bank.
constexpr int32_t LAST_MERCENARY_TYPE = 26;
constexpr int32_t LOOTER_BANK = 0;
constexpr int32_t MERCENARY_BANK = 1;
constexpr float PROBE_HEIGHT = 0.1f;

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
cZombieManager* ZombiesOf(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

// A layout object of the scene's world by name hash; none without a layout.
cAssetFactoryObject* FindWorldObject(cScene* scene, uint32_t nameHash) {
    // A hash of 0 counts as no name and is not looked up, so callers get null for an unset name
    // just as they do for a scene without a layout.
    cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    return layout != nullptr && nameHash != 0 ? layout->FindByHash(nameHash, nullptr) : nullptr;
}

// Height is ignored, so a player on another floor directly above or below counts as close. The
// result is squared: compare it with a squared distance, 25 for a limit of 5.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The living zombies in use now: the manager's own count is cached for the frame, and the crates and
// the factory must see the zombies made a moment ago.
int32_t CountLivingZombies(const cZombieManager& zombies) {
    int32_t count = 0;
    // Walks the whole capacity rather than stopping at the first free slot, since used and free
    // slots may be mixed. Dead zombies still in use are not counted.
    for (int32_t i = 0; i < zombies.GetZombieCapacity(); ++i) {
        const cZombieInfo* zombie = zombies.GetZombieInfo(i);
        if (zombie != nullptr && zombie->IsInUse() && !zombie->IsDead()) ++count;
    }
    return count;
}

// A draw of the stream as a fraction from 0 to 1.
float RandomFraction(int32_t stream) {
    // The fraction includes 1 when the draw equals the stream's maximum. A maximum of 0 gives 0
    // instead of dividing by zero.
    const uint32_t most = RandMax(stream);
    return most != 0 ? static_cast<float>(Rand(stream)) / static_cast<float>(most) : 0.0f;
}

}  // namespace

// ---- cMissionSpawnZombie ----

bool cMissionSpawnZombie::ParseSpecialProperty() {
    // A name that matches no body type falls back to type 0 and parsing still succeeds, so a
    // misspelt name spawns type 0 rather than nothing.
    const int32_t type = FindZombieBodyType(mZombieTypeName.GetText());
    mZombieType = type >= 0 ? type : 0;
    return true;
}

// The four options are independent bits and may be combined, for example a gas zombie that is
// created dead.
uint32_t cMissionSpawnZombie::GetCreationFlags() const {
    uint32_t flags = 0;
    if (mGasZombie) flags |= FLAG_GAS;
    if (mQueenInfected) flags |= FLAG_QUEEN_INFECTED;
    if (mSpawnDeadZombie) flags |= FLAG_DEAD;
    if (mSpawnCorpseMunchers) flags |= FLAG_CORPSE_MUNCHERS;
    return flags;
}

void cMissionSpawnZombie::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    // The level start made these zombies already, for this start of the mission.
    if (mMadeAtLevelStart) {
        // The flag is good for one skip only. Clearing it here lets a later run of the same
        // action, such as after a mission restart, spawn as usual.
        mMadeAtLevelStart = false;
        return;
    }
    cMissionAction::SendExecute(scene, mission, player);
}

void cMissionSpawnZombie::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) { Spawn(scene); }

// The level's zombies are made as its zombie array is ready, before the missions start: the start
// triggers' spawns and warehouse stockings of the missions still waiting to start are performed here
// once, and such a mission skips them at its start. A mission that ran already made its start zombies
// then, and one that needs another level cannot start here, so it makes none; the gates of a trigger's
// own run (ignored, done, skipped in co-op) hold here as well.
int32_t cMissionManager::RunStartZombieSpawns(cScene* scene) const {
    // The trigger and each of its actions are tested separately with this, so an ignored trigger
    // silences all its children while an ignored action silences only itself.
    const auto gated = [](const cMissionAction& action) {
        return action.mIgnoreAction || action.mDone || (action.mSkipInCoop && IsNetworkGameConnected());
    };
    const int32_t level = GetCurrentLevelId();
    int32_t spawns = 0, sent = 0;
    for (int32_t m = 0; m < mMissionCount; ++m) {
        const cMission* mission = mMissions[m];
        // Only waiting missions qualify, because the flag set below must be used up by a start
        // that is still to come. Marking an action of a running mission would make some later,
        // unrelated run skip its zombies.
        if (mission == nullptr || mission->mState != cMission::STATE_WAITING) continue;
        cMissionDefinition* definition = mission->mDefinition;
        // A required level of 0 means the mission may start on any level.
        if (definition != nullptr && definition->mLevelRequiredToStart != 0 && definition->mLevelRequiredToStart != level)
            continue;
        for (cAssetFactoryObject* trigger = definition != nullptr ? definition->GetFirstChild() : nullptr;
             trigger != nullptr; trigger = trigger->GetNextSibling()) {
            // Only direct children are searched: start triggers directly under the definition,
            // then spawns and factories directly under the trigger. Actions nested deeper are not
            // made early.
            if (trigger->GetType() != cMissionOnEnter::TYPE) continue;
            if (gated(*static_cast<const cMissionAction*>(trigger))) continue;
            for (cAssetFactoryObject* action = trigger->GetFirstChild(); action != nullptr;
                 action = action->GetNextSibling()) {
                if (action->GetType() == cMissionSpawnZombie::TYPE) {
                    auto* spawn = static_cast<cMissionSpawnZombie*>(action);
                    if (gated(*spawn)) continue;
                    ++spawns;
                    sent += spawn->Spawn(scene);
                    // Set even when Spawn made nothing, for instance because the point was
                    // blocked. The mission start therefore does not try that spawn a second time.
                    spawn->mMadeAtLevelStart = true;
                } else if (action->GetType() == cMissionZombieFactory::TYPE) {
                    auto* factory = static_cast<cMissionZombieFactory*>(action);
                    if (gated(*factory)) continue;
                    ++spawns;
                    sent += factory->Stock(scene);
                    factory->mMadeAtLevelStart = true;
                }
            }
        }
    }
    cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    dbLog("[AI] Level zombies: %d alive after %d creations from %d mission spawns\n",
          zombies != nullptr ? zombies->GetNumAliveZombies() : 0, sent, spawns);
    return sent;
}

// The result has three meanings. -1 says the survivor cannot be used (not found, not zombifiable,
// or a manager is absent) and lets Spawn go on with an ordinary zombie. 0 says creation was tried
// and failed, and 1 that it worked; both end Spawn there.
int32_t cMissionSpawnZombie::SpawnZombifiedSurvivor(cScene* scene) const {
    cItemManager* items = cItemManager::Instance();
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (items == nullptr || broadcasts == nullptr) return -1;
    const cSurvivorItem* survivor = AsItem<cSurvivorItem>(items->FindByHash(mSurvivorToZombify, nullptr));
    if (survivor == nullptr || !survivor->mIsZombifiable) return -1;
    // The scene is known to be non-null from here on, because BroadcastsOf gives no manager for a
    // null scene.
    cCreateZombieBroadcastEvent create;
    create.Set(scene->GetLocalUserPlayer(), mSpawnPoint, mRotation, ZOMBIFIED_SURVIVOR_TYPE, 0, 0,
               cCreateZombieBroadcastEvent::FLAG_ZOMBIFIED_SURVIVOR, 0);
    create.mZombifiedSurvivorHashName = mSurvivorToZombify;
    if (broadcasts->CreateZombie(create, __FILE__, __LINE__) == nullptr) return 0;
    cAIManager* ai = AIOf(scene);
    // The audio-visual event goes out only after the zombie exists, so a failed creation never
    // announces the survivor as zombified. A missing manager drops the event but the spawn still
    // counts.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) {
        tAVEventData event(AV_EVENT_OBJECT_STATE);
        event.mObjects[0] = survivor;
        event.mValues[0] = SURVIVOR_ZOMBIFIED;
        av->DispatchEvent(event);
    }
    return 1;
}

// Returns the number of zombies actually made, which may be below mNumberOfZombies. The order
// matters: the survivor case comes first because it uses its own body type, then the type check,
// the animation bank, the probe, and last the creation loop.
int32_t cMissionSpawnZombie::Spawn(cScene* scene) const {
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (broadcasts == nullptr) return 0;
    if (mSpawnZombifiedSurvivor && mSurvivorToZombify != 0) {
        const int32_t zombified = SpawnZombifiedSurvivor(scene);
        if (zombified >= 0) return zombified;
    }
    if (mZombieType < 0 || mZombieType >= NUM_NAMED_BODY_TYPES) return 0;
    if (cAssetManager* assets = cAssetManager::Instance()) {
        // Looters and mercenaries need their animation bank requested before any such zombie is
        // created, so this stays ahead of the loop.
        if (mZombieType == LOOTER_TYPE) assets->LoadEnemyAnimBank(LOOTER_BANK);
        if (mZombieType >= FIRST_MERCENARY_TYPE && mZombieType <= LAST_MERCENARY_TYPE)
            assets->LoadEnemyAnimBank(MERCENARY_BANK);
    }
    cAIManager* ai = AIOf(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cSlotMachine* machine =
        mSlotFondler && environment != nullptr ? environment->FindNearestFreeSlotMachine(mSpawnPoint) : nullptr;
    // The zombie proxy's shape just above the point must touch nothing, or no zombie is made there.
    if (ZombieSpawnProbeOverlaps(mSpawnPoint)) return 0;
    // The targeting behaviour is looked up once for the whole batch, and only when a survivor to
    // target is named.
    cZombieEventsManager* events = GetZombieEventsManager(scene);
    const cZombieBehaviourItem* targeting = nullptr;
    if (mSurvivorToTargetName != 0)
        if (cItemManager* items = cItemManager::Instance())
            targeting = AsItem<cZombieBehaviourItem>(items->FindByName(TARGETING_BEHAVIOUR, nullptr));
    int32_t created = 0;
    for (int32_t n = 0; n < mNumberOfZombies; ++n) {
        cCreateZombieBroadcastEvent create;
        create.Set(0, mSpawnPoint, mRotation, mZombieType, mZombieVariation, static_cast<uint64_t>(mSpecifyZombie),
                   GetCreationFlags(), 0);
        // The item's instance id is part of the creation event, so it must be filled in before
        // CreateZombie sends it. Without an environment manager the id is -1.
        if (mSpawnWithItem != 0)
            create.SetPreAttachedItem(static_cast<int32_t>(mSpawnWithItem),
                                      environment != nullptr ? environment->PeekNextInstanceId(0) : -1);
        create.mRoutingMode = BROADCAST_LOCAL_ONLY;
        // The broadcast manager's creation finds a free spot near the point, makes the zombie and
        // sends the event.
        cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
        // One failed creation does not end the batch: with 5 wanted and the second refused, the
        // other 3 are still tried and the result can be 4.
        if (zombie == nullptr) continue;
        ++created;
        if (machine != nullptr) {
            // The seat event carries the zombie itself, so it can only be sent after the creation
            // has succeeded.
            cZombieSpawnAttachedToPropBroadcastEvent seat;
            seat.Set(zombie, machine->GetOwner());
            seat.mRoutingMode = BROADCAST_LOCAL_ONLY;
            broadcasts->Broadcast(seat, __FILE__, __LINE__);
        }
        if (mSurvivorToTargetName == 0) continue;
        // A full target list keeps its 64 pairs: the events manager refuses and logs once.
        if (events != nullptr) events->AddForcedTarget(zombie, mSurvivorToTargetName);
        // Zombies with a forced target take the targeting behaviour's class. If that item is not
        // found they are given 100 health instead and keep the class they were created with.
        if (targeting != nullptr) {
            zombie->SetClassInfo(targeting);
        } else {
            zombie->SetHealth(100.0f);
        }
    }
    return created;
}

// ---- cMissionSpawnZombieCrate ----

void cMissionSpawnZombieCrate::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cMissionManager* missions = MissionManagerOf(scene);
    if (missions == nullptr) return;
    // Raised again while pending, the crate keeps one entry: a second would double its timer.
    missions->RemovePendingAction(this);
    missions->AddPendingAction(this);
    mShape = AsLayoutShape(FindWorldObject(scene, HashName(mShapeName.GetText())));
    // Raising the crate again restarts the wait, so the next round comes a full interval after the
    // latest raise.
    mTimer = 0.0f;
    if (mShape == nullptr) dbLog("[MISSION] SpawnZombieCrate %s: no shape %s\n", GetName(), mShapeName.GetText());
}

void cMissionSpawnZombieCrate::UpdatePending(cScene* scene, float frameTime) {
    // A crate without its shape never spawns.
    if (mShape == nullptr) return;
    mTimer += frameTime;
    // Written as a negated comparison so that an interval that is no number never passes. In a
    // connected game only the host goes further, so one crate does not produce two rounds.
    if (!(mTimer >= mTimeBetweenSpawns) || !IsHostOrOffline()) return;
    // Reset before the checks below, so a refused round waits a whole interval again. With an
    // interval of 10 seconds and a player too near at 10, the next try comes at about 20.
    mTimer = 0.0f;
    const COORD3 centre = mShape->GetCenter();
    const float nearSq = mDisableIfVardoIsCloserThan * mDisableIfVardoIsCloserThan;
    // A connected game checks both players, and either one standing near is enough to hold the
    // crate back. An empty player slot is passed over.
    const int32_t players = IsNetworkGameConnected() ? 2 : 1;
    for (int32_t p = 0; p < players && scene != nullptr; ++p) {
        const cGameActor* player = scene->GetPlayer(p);
        if (player != nullptr && HorizontalDistanceSq(player->GetPosition(), centre) < nearSq) return;
    }
    cZombieManager* zombies = ZombiesOf(scene);
    // The limit decides whether a round starts, not how far it goes. With a limit of 20, 20 living
    // zombies block the round, but 19 allow it, and a round of 5 can then bring the total to 24.
    if (zombies == nullptr || CountLivingZombies(*zombies) >= mStartWhenZombiesDropBelow) return;
    SpawnRound(scene);
}

// Makes zombies by trial: each attempt draws a type and a point and is dropped if the type is not
// loaded, the camera sees the point or creation fails. The attempt limit ends the loop when
// nothing fits, so the returned count may be short of the round.
int32_t cMissionSpawnZombieCrate::SpawnRound(cScene* scene) {
    cZombieManager* zombies = ZombiesOf(scene);
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (mShape == nullptr || zombies == nullptr || broadcasts == nullptr || mZombiesPerSpawnTime <= 0) return 0;
    // No round makes more zombies than the local pool has free, so a huge count in the data cannot spin
    // through billions of attempts; the count times 22 is taken in 64 bits, so it cannot wrap either.
    const int32_t local = scene->GetLocalUserPlayer();
    // A local player number outside the per-player pools is read as pool 0, so the pool query gets
    // a valid index.
    const int32_t free = zombies->GetPoolFreeCount(local >= 0 && local < cZombieManager::SHARED_POOL ? local : 0);
    const int32_t wanted = mZombiesPerSpawnTime < free ? mZombiesPerSpawnTime : free;
    // A round of 4 gets 88 attempts. With no free slot, wanted is 0 and the loop does not run.
    const int64_t attempts = static_cast<int64_t>(wanted) * ATTEMPTS_PER_ZOMBIE;
    int32_t created = 0;
    for (int64_t attempt = 0; attempt < attempts && created < wanted; ++attempt) {
        const int32_t type = static_cast<int32_t>(Rand(RANDOM_STREAM) % NUM_CRATE_TYPES);
        if (!zombies->IsBodyTypeLoaded(type)) continue;
        // The two draws are separate statements because C++ does not fix the order in which call
        // arguments are evaluated. Drawing inside the call could swap u and v between compilers.
        const float u = RandomFraction(RANDOM_STREAM);
        const float v = RandomFraction(RANDOM_STREAM);
        const COORD3 point = mShape->GetRandomPoint(u, v, RANDOM_STREAM);
        if (InCameraSight(point, CAMERA_SPHERE_RADIUS)) continue;
        const uint32_t draw = Rand(RANDOM_STREAM) % 100u;
        // The comparison is signed: missions may push the percentage below zero, and then every
        // draw from 0 to 99 lies above it and no gas zombie is made. At 99 or more, every zombie
        // is a gas zombie.
        const uint32_t flags = static_cast<int64_t>(draw) > zombies->GetMissionSpawnPercentage() ? 0u : FLAG_GAS;
        cCreateZombieBroadcastEvent create;
        create.Set(scene->GetLocalUserPlayer(), point, 0.0f, type, 0, 0, flags, 0);
        create.mRoutingMode = BROADCAST_HOST_ONLY;
        if (broadcasts->CreateZombie(create, __FILE__, __LINE__) != nullptr) ++created;
    }
    return created;
}

// A test function, if set, replaces the real camera check entirely. With no game or no main view
// nothing counts as seen, so crate points are accepted.
bool cMissionSpawnZombieCrate::InCameraSight(const COORD3& centre, float radius) {
    if (sCameraSphereTest != nullptr) return sCameraSphereTest(centre, radius);
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return view != nullptr && view->GetFrustum().IsSphereVisible(centre, radius);
}

// ---- cMissionZombieFactory ----

bool cMissionZombieFactory::ParseSpecialProperty() {
    // Resolves the type names to numbers, with 0 for unknown ones. Each name is emptied once used
    // so that it cannot carry over into a later parse; only mTypes keeps the result.
    for (int32_t i = 0; i < NUM_KINDS; ++i) {
        const int32_t type = FindZombieBodyType(sTypeNames[i].GetText());
        mTypes[i] = type >= 0 ? type : 0;
        sTypeNames[i].Set("");
    }
    if (mPercentQueen > 0) {
        // The smallest diameter grows with the square root of the queen percentage, as area does
        // with the square of the diameter: going from 10 to 40 percent doubles it. A larger
        // diameter from the data is left alone.
        const float least = std::sqrt(static_cast<float>(mPercentQueen) * QUEEN_DIAMETER_FACTOR);
        if (mClumpDiameter < least) mClumpDiameter = least;
    }
    return true;
}

// Summed in 64 bits and then limited to the 32-bit range. Two amounts of 2,000,000,000 give
// 2,147,483,647 instead of wrapping to a negative number that would slip past the free-pool check.
int32_t cMissionZombieFactory::GetRequestedTotal() const {
    int64_t total = 0;
    for (int32_t amount : mAmounts) total += amount;
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : total < 0 ? 0 : static_cast<int32_t>(total);
}

// Works like the single spawn's override: the flag covers one start, and later runs stock the
// warehouse again.
void cMissionZombieFactory::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    // The level start stocked the warehouse already, for this start of the mission.
    if (mMadeAtLevelStart) {
        mMadeAtLevelStart = false;
        return;
    }
    cMissionAction::SendExecute(scene, mission, player);
}

namespace {
// Both machines of a connected game draw from seeds 0 and 0, so that they create the same zombies.
uint32_t FactorySeed(int32_t stream) { return IsNetworkGameConnected() ? 0u : GetRandState(stream); }
}  // namespace

void cMissionZombieFactory::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    CreateZombiesCallback(scene, record.mPlayerId, FactorySeed(AI_STREAM), FactorySeed(ZOMBIE_STREAM));
}

// The level-start path has no broadcast record to name a player, so it passes player 0 and always
// stocks from pool 0.
int32_t cMissionZombieFactory::Stock(cScene* scene) {
    return CreateZombiesCallback(scene, 0, FactorySeed(AI_STREAM), FactorySeed(ZOMBIE_STREAM));
}

// Returns what the warehouse reports, while the closing log line shows the change in living
// zombies; the two need not agree. A missing warehouse or too small a pool gives 0, and the end
// line is still logged.
int32_t cMissionZombieFactory::CreateZombiesCallback(cScene* scene, int32_t player, uint32_t aiSeed,
                                                     uint32_t zombieSeed) {
    cZombieManager* zombies = ZombiesOf(scene);
    if (zombies == nullptr) return 0;
    // Must be counted before stocking, as the created figure is the difference between this and a
    // second count.
    const int32_t before = CountLivingZombies(*zombies);
    // Both streams are seeded before the warehouse draws from them. Any random draw added between
    // here and the stocking has to happen identically on both machines, or their zombies will
    // differ.
    SeedRand(AI_STREAM, aiSeed);
    SeedRand(ZOMBIE_STREAM, zombieSeed);
    dbLog("START: cMissionZombieFactory::CreateZombiesCallback() ai seed = %d, zombie seed = %d\n",
          static_cast<int32_t>(aiSeed), static_cast<int32_t>(zombieSeed));
    cAssetFactoryObject* object = FindWorldObject(scene, mZombieWarehouseName);
    cZombieWarehouse* warehouse = object != nullptr && object->GetType() == cZombieWarehouse::TYPE
                                      ? static_cast<cZombieWarehouse*>(object)
                                      : nullptr;
    int32_t sent = 0;
    if (warehouse == nullptr) {
        dbLog("Failed to find warehouse %d \n", static_cast<int32_t>(mZombieWarehouseName));
    } else {
        // The game-show flows give every player a pool of his own.
        const cFlow* flow = cFlow::Instance();
        const int32_t state = flow != nullptr ? flow->GetFlowIndex() : -1;
        const bool ownPool = (state == cFlow::FLOW_FE_TO_GAME_SHOW || state == cFlow::FLOW_GAME_SHOW) && player >= 0 &&
                             player < cZombieManager::SHARED_POOL;
        const int32_t pool = ownPool ? player : 0;
        // All or nothing, and strict: with 50 slots free a request for 49 is stocked, while one
        // for 50 is refused whole rather than trimmed.
        if (GetRequestedTotal() < zombies->GetPoolFreeCount(pool)) {
            tZombieStockRequest request;
            for (int32_t k = 0; k < NUM_KINDS; ++k) {
                request.mBodyTypes[k] = mTypes[k];
                request.mCounts[k] = mAmounts[k];
            }
            request.mClusterPercentage = mPercentClump;
            request.mClusterSize = mClumpSize;
            request.mClusterSpread = mClumpNoise;
            request.mClusterRadius = mClumpDiameter;
            request.mClusterExtraRadius = mClumpDiameterDelta;
            request.mChanceFlag4 = mPercentQueen;
            request.mPool = pool;
            request.mLocalOnly = true;
            sent = warehouse->StockWithZombies(scene, request, 0, 0);
        }
    }
    const int32_t created = CountLivingZombies(*zombies) - before;
    dbLog("END: cMissionZombieFactory::CreateZombiesCallback() ai seed = %d, zombie seed = %d (Created %d zombies)\n",
          static_cast<int32_t>(aiSeed), static_cast<int32_t>(zombieSeed), created > 0 ? created : 0);
    return sent;
}

void cMissionZombieFactory::SetFromSpawnList(const tFactorySpawnList& list, int32_t first) {
    mZombieWarehouseName = HashName(list.mWarehouse != nullptr ? list.mWarehouse : "");
    // All kinds are cleared first, so a list shorter than the slots leaves zero amounts behind
    // instead of those from an earlier list.
    for (int32_t k = 0; k < NUM_KINDS; ++k) {
        mTypes[k] = 0;
        mAmounts[k] = 0;
    }
    const int32_t entries =
        list.mNumEntries < tFactorySpawnList::NUM_CLASSES ? list.mNumEntries : tFactorySpawnList::NUM_CLASSES;
    // Copies a window of the list starting at first. With 5 usable entries and first at 4, only
    // slot 0 is filled; a negative first, or one past the end, copies nothing.
    for (int32_t n = 0; n < NUM_KINDS && first >= 0 && first + n < entries; ++n) {
        mTypes[n] = list.mEntries[first + n].mClass;
        mAmounts[n] = list.mEntries[first + n].mCount;
    }
}

// ---- cMissionZombieRemoval ----

void cMissionZombieRemoval::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (cZombieManager* zombies = ZombiesOf(scene))
        zombies->RemoveZombiesInRadius(mLocation, mRadius, mDestroyWorldEnemies);
}

// ---- cMissionAdjustZombieSpawn ----

void cMissionAdjustZombieSpawn::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    // A rate from the file that is no number, or beyond any percentage, must not reach the cast.
    const float rate = std::isfinite(mRate) ? std::clamp(mRate, -MAX_RATE, MAX_RATE) : 0.0f;
    // The cast drops the fraction, so 12.9 adds 12 and -0.5 adds 0. The value is added to the
    // present percentage, so several of these actions build up, and crate rounds read the sum.
    if (cZombieManager* zombies = ZombiesOf(scene)) zombies->AddMissionSpawnPercentage(static_cast<int32_t>(rate));
    mDone = true;
}

// ---- cMissionAdjustZombieTuning ----

bool cMissionAdjustZombieTuning::ParseSpecialProperty() {
    // A share that is no number reads as none.
    mWanderingZombies = !(mWanderingZombies >= 0.0f) ? 0.0f : mWanderingZombies > 1.0f ? 1.0f : mWanderingZombies;
    // Negative counts become 0 and large ones stop at MAX_CHASING.
    for (int32_t& chasing : mAllowableChasingZombies)
        chasing = chasing < 0 ? 0 : chasing > MAX_CHASING ? MAX_CHASING : chasing;
    // The negated test also catches a radius that is no number and makes it 0, while an infinite
    // one ends at MAX_ZONE_RADIUS.
    for (float& radius : mZoneRadii)
        radius = !(radius >= 0.0f) ? 0.0f : std::min(radius, MAX_ZONE_RADIUS);
    return true;
}

void cMissionAdjustZombieTuning::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cZombieManager* zombies = ZombiesOf(scene);
    if (zombies == nullptr) return;
    // An action either installs its tuning or removes the one in force, never both. When removing,
    // its own numbers are not handed over.
    if (!mRemoveMissionAdjustedTuning) {
        zombies->SetMissionTuning(this);
        return;
    }
    // Null takes the mission tuning away. The survivor attractor maximums are held in a separate
    // list, so they are put back to the default here as well.
    zombies->SetMissionTuning(nullptr);
    if (cZombieAttractionList* attractors = GetZombieAttractionList(scene))
        attractors->SetSurvivorMaximums(DEFAULT_SURVIVOR_ATTRACTORS);
}
