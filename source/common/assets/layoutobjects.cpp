// The layout's placements, points, volumes, load sets and the zombie warehouse.
#include "source/common/assets/layoutobjects.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missioncameraactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/breakabletable.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/formation.h"
#include "source/common/core/scene.h"

namespace {

constexpr float CLUSTER_TOLERANCE = 9999.0f;
constexpr int32_t CLUSTER_RETRIES = 100;
// An extra radius below this counts as none. The clustering code then skips the draw for it, so
// the setting also changes how many numbers are taken from the spawn generator.
constexpr float MIN_EXTRA_RADIUS = 1e-20f;
// Radians, cut just below two pi (about 6.2832), so a heading scaled by it does not pass a whole
// turn.
constexpr float FULL_TURN = 6.28f;
// Cluster sizes below 1 are drawn again; this many draws per cluster bound a spread that keeps
// drawing them.
constexpr int32_t DRAWS_PER_CLUSTER = 100;

tSpawnProbeOverlap gSpawnProbe = nullptr;

bool ProbeOverlaps(const COORD3& point) {
    const COORD3 probe(point.x, point.y + cZombieWarehouse::PROBE_HEIGHT, point.z);
    return gSpawnProbe != nullptr && gSpawnProbe(probe);
}

struct tCluster {
    COORD3 mCentre;
    const cLayoutShape* mShape = nullptr;
    // Members still to be placed. The count falls by one for each zombie handled, and a cluster at
    // 0 is full.
    int32_t mSize = 0;
};

}  // namespace

// ---- Placements ----

cItemPlacement::cItemPlacement() {
    // The declared defaults replace the member initialisers: mPropState starts as 0 and becomes -1
    // here. Only this class's own declarations are covered, so a derived class that declares more
    // properties applies its own defaults in its constructor.
    ApplyPropertyDefaults(*this);
    LoadBreakableTable();
}

void cItemPlacement::RegisterProperties() {
    mUserWord = 0;
    RegisterDeclaredProperties(*this);
}

// The staging names are static and shared by all placements of this class. They carry one
// placement's names from registration to its Finalise, so a placement has to be finalised before
// the next one is constructed. An index outside 0..4 yields slot 0.
cStringName& cItemWithAttachedPropsPlacement::StagedAttachedProp(int32_t index) {
    static cStringName staged[NUM_ATTACHED_PROPS];
    return staged[index >= 0 && index < NUM_ATTACHED_PROPS ? index : 0];
}

cItemWithAttachedPropsPlacement::cItemWithAttachedPropsPlacement() {
    // Clearing the shared names keeps the previous placement's props from leaking into this one.
    // The hash 0xFFFFFFFF stands for an empty slot and remains wherever Finalise finds no name.
    for (int32_t i = 0; i < NUM_ATTACHED_PROPS; ++i) {
        StagedAttachedProp(i).Set("");
        mAttachedPropHashes[i] = 0xFFFFFFFFu;
    }
}

void cItemWithAttachedPropsPlacement::RegisterProperties() {
    cItemPlacement::RegisterProperties();
    static const char* const NAMES[NUM_ATTACHED_PROPS] = {"AttachedProp0", "AttachedProp1", "AttachedProp2",
                                                          "AttachedProp3", "AttachedProp4"};
    for (int32_t i = 0; i < NUM_ATTACHED_PROPS; ++i) RegisterAssetProperty(NAMES[i], &StagedAttachedProp(i));
}

bool cItemWithAttachedPropsPlacement::Finalise() {
    if (!cItemPlacement::Finalise()) return false;
    for (int32_t i = 0; i < NUM_ATTACHED_PROPS; ++i) {
        // This has to happen while the staged names still belong to this placement, since only the
        // hashes are kept in the object.
        const cStringName& name = StagedAttachedProp(i);
        if (name.GetLength() > 0) mAttachedPropHashes[i] = HashName(name.GetText());
    }
    return true;
}

// The order of the adjustments matters. A push bar door with texture subtype 1 is first made
// interactable, but a non-zero movement style is tested afterwards and wins. So "door_pushbarR"
// with subtype 1 and movement style 2 ends up non-interactable. An initial state left at its
// default of -1 becomes 1.
bool cDoorPlacement::Finalise() {
    if (!cItemPlacement::Finalise()) return false;
    if (mInitialState == -1) mInitialState = 1;
    if (mTeleportOnUse) mIsCooperative = true;
    if ((std::strcmp(mItemName.GetText(), "door_pushbarR") == 0 ||
         std::strcmp(mItemName.GetText(), "door_pushbarL") == 0) &&
        mTextureSubType == 1)
        mNonInteractableProp = false;
    if (mMovementStyle != 0) mNonInteractableProp = true;
    return true;
}

// ---- Volumes ----

const cPolygonLarge* cLightContextVolume::ResolveQuad(cProtoAssetFactory& layout) {
    // Each call searches again and overwrites mQuad, so a failed search also clears an earlier
    // result. The exact type test has to come before the static_cast, because an object of another
    // type may carry the same name.
    cAssetFactoryObject* found = layout.FindByHash(HashName(mQuadName.GetText()), nullptr);
    mQuad = found != nullptr && found->GetType() == cPolygonLarge::TYPE ? static_cast<const cPolygonLarge*>(found)
                                                                        : nullptr;
    return mQuad;
}

// ---- Zombie load sets ----

int32_t FindZombieBodyType(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < NUM_NAMED_BODY_TYPES; ++i)
        if (std::strcmp(ZOMBIE_BODY_TYPE_NAMES[i], name) == 0) return i;
    return -1;
}

cZombieLoadSetEntry::cZombieLoadSetEntry() {
    ApplyPropertyDefaults(*this);
    // Every slot starts with a valid type, so names that Finalise cannot resolve, and slots past
    // mNumber, still hold body type 2.
    for (int32_t& type : mBodyTypes) type = DEFAULT_BODY_TYPE;
}

bool cZombieLoadSetEntry::Finalise() {
    if (mNumber < 0 || mNumber > NUM_TYPES) {
        dbLog("cZombieLoadSetEntry: number %d is outside 0..%d\n", mNumber, NUM_TYPES);
        return false;
    }
    // An unknown name does not fail the entry. With number 3 and only the second name unknown,
    // slots 0 and 2 take their looked-up types and slot 1 stays at 2.
    for (int32_t i = 0; i < mNumber; ++i) {
        const int32_t type = FindZombieBodyType(mTypeNames[i].GetText());
        if (type >= 0) mBodyTypes[i] = type;
    }
    return true;
}

// ---- Zombie warehouse ----

void SetZombieSpawnProbe(tSpawnProbeOverlap probe) { gSpawnProbe = probe; }
bool ZombieSpawnProbeOverlaps(const COORD3& point) { return ProbeOverlaps(point); }

bool cZombieWarehouse::Finalise() {
    // The array keeps plain pointers to the children and does not own them, so they must outlive
    // the warehouse's use of them. The type test is what makes the cast to cLayoutShape valid.
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const uint32_t type = child->GetType();
        // Circles and trapezoids are not stocked.
        if (type != cLineSegment::TYPE && type != cPolygonLarge::TYPE && type != cPolygonSmall::TYPE) continue;
        if (mShapeCount >= MAX_SHAPES) {
            dbLog("cZombieWarehouse: more than %d shapes; the rest are not used\n", MAX_SHAPES);
            break;
        }
        mShapes[mShapeCount++] = static_cast<const cLayoutShape*>(child);
    }
    mTotalArea = 0.0f;
    for (int32_t i = 0; i < mShapeCount; ++i) mTotalArea += mShapes[i]->GetArea();
    return true;
}

COORD3 cZombieWarehouse::GetRandomPointInShape(const cLayoutShape& shape) {
    // The two draws are separate statements because C++ does not fix the order in which function
    // arguments are evaluated. Drawn inside the call, u and v could swap between compilers, and
    // machines stocking from the same seeds would disagree.
    const float u = RandomUnit(SPAWN_GENERATOR);
    const float v = RandomUnit(SPAWN_GENERATOR);
    return shape.GetRandomPoint(u, v, SPAWN_GENERATOR);
}

// Each kind is split into a clustered and an individual part. Clusters are sized, given centres
// and filled first; the individual zombies then go out by shape area. When machines stock locally
// from the same seeds, the order and number of random draws is part of the result, so adding,
// removing or moving a draw shifts everything after it.
int32_t cZombieWarehouse::StockWithZombies(cScene* scene, const tZombieStockRequest& request, int32_t passThrough1,
                                           int32_t passThrough2) {
    constexpr int32_t KINDS = tZombieStockRequest::NUM_KINDS;
    for (int32_t k = 0; k < KINDS; ++k)
        dbLog("StockWithZombies type %d mCount %d\n", request.mBodyTypes[k], request.mCounts[k]);
    // Later steps take a remainder by mShapeCount, so it must not be zero.
    if (mShapeCount == 0) return 0;
    float total = 0.0f;
    for (int32_t i = 0; i < mShapeCount; ++i) total += mShapes[i]->GetArea();
    // Shapes without area share nothing out: dividing by their total would be meaningless.
    if (!(total > 0.0f)) return 0;

    int32_t clustered[KINDS];
    int32_t individual[KINDS];
    int32_t clusteredSum = 0;
    // The clustered part is rounded down: 25 zombies at 30 percent give 7 clustered and 18
    // individual. The clamps handle percentages outside 0..100, so 150 percent clusters all 25 and
    // a negative one clusters none. Negative counts are treated as 0.
    for (int32_t k = 0; k < KINDS; ++k) {
        const int32_t count = request.mCounts[k] > 0 ? request.mCounts[k] : 0;
        clustered[k] =
            static_cast<int32_t>(static_cast<float>(count) * static_cast<float>(request.mClusterPercentage) * 0.01f);
        if (clustered[k] < 0) clustered[k] = 0;
        if (clustered[k] > count) clustered[k] = count;
        individual[k] = count - clustered[k];
        clusteredSum += clustered[k];
    }

    // Callers pass either a shape, which lets SpawnZombies search for a free position, or a fixed
    // point, but not both.
    const auto spawn = [&](const cLayoutShape* shape, const COORD3* point, int32_t kind, int32_t count) {
        return SpawnZombies(scene, shape, point, request.mBodyTypes[kind], count, request.mChanceFlag2,
                            request.mChanceFlag4, passThrough1, passThrough2,
                            request.mLocalOnly ? BROADCAST_LOCAL_ONLY : BROADCAST_NORMAL, request.mPool);
    };
    int32_t sent = 0;

    if (clusteredSum > 0) {
        int32_t size = request.mClusterSize;
        int32_t spread = request.mClusterSpread;
        if (size == 0 && spread == 0) size = spread = 10;
        tCluster clusters[MAX_CLUSTERS];
        int32_t clusterCount = 0;
        int32_t left = clusteredSum;
        for (int32_t draws = 0; left > 0 && clusterCount < MAX_CLUSTERS && draws < MAX_CLUSTERS * DRAWS_PER_CLUSTER;
             ++draws) {
            int32_t drawn = size + RandomIntRange(-spread, spread + 1);
            if (drawn < 1) continue;
            // The last cluster is trimmed to what remains: with 23 zombies, draws of 14 and 12
            // make clusters of 14 and 9. If the cluster or draw limit ends the loop first, the
            // zombies still in left get no cluster and are not sent, so the returned total is
            // lower.
            if (drawn > left) drawn = left;
            clusters[clusterCount++].mSize = drawn;
            left -= drawn;
        }
        // Centres by area, the clusters left over in shapes chosen at random.
        int32_t placed = 0;
        for (int32_t i = 0; i < mShapeCount && placed < clusterCount; ++i) {
            // Shares are rounded down. For 7 clusters over areas 50, 30 and 20, the shapes get 3,
            // 2 and 1, and the seventh cluster goes to the loop below, where each shape is equally
            // likely whatever its area.
            int32_t share = static_cast<int32_t>(mShapes[i]->GetArea() * static_cast<float>(clusterCount) / total);
            for (; share > 0 && placed < clusterCount; --share, ++placed) {
                clusters[placed].mShape = mShapes[i];
                clusters[placed].mCentre = GetRandomPointInShape(*mShapes[i]);
            }
        }
        for (; placed < clusterCount; ++placed) {
            const cLayoutShape* shape = mShapes[Rand(SPAWN_GENERATOR) % static_cast<uint32_t>(mShapeCount)];
            clusters[placed].mShape = shape;
            clusters[placed].mCentre = GetRandomPointInShape(*shape);
        }

        // The current cluster carries over from one kind to the next, so clusters can mix kinds.
        // With clusters of 14 and 4, ten zombies of one kind and eight of the next fill the first
        // with 10 and 4, and the second with the last 4.
        int32_t current = 0;
        for (int32_t k = 0; k < KINDS && current < clusterCount; ++k) {
            for (int32_t n = 0; n < clustered[k]; ++n) {
                while (current < clusterCount && clusters[current].mSize <= 0) ++current;
                if (current >= clusterCount) break;
                tCluster& cluster = clusters[current];
                COORD3 point = cluster.mCentre;
                // Offsets are drawn separately on x and z, so candidates fill a square around the
                // centre, at the centre's height. If no try lands in the shape, the last candidate
                // is used. Overlap is not tested here but in SpawnZombies.
                for (int32_t attempt = 0; attempt < CLUSTER_RETRIES; ++attempt) {
                    float reach = request.mClusterRadius;
                    if (request.mClusterExtraRadius >= MIN_EXTRA_RADIUS)
                        reach += RandomUnit(SPAWN_GENERATOR) * request.mClusterExtraRadius;
                    point = cluster.mCentre;
                    point.x += (2.0f * RandomUnit(SPAWN_GENERATOR) - 1.0f) * reach;
                    point.z += (2.0f * RandomUnit(SPAWN_GENERATOR) - 1.0f) * reach;
                    if (cluster.mShape->ContainsPoint(point, CLUSTER_TOLERANCE)) break;
                }
                --cluster.mSize;
                sent += spawn(nullptr, &point, k, 1);
            }
        }
    }

    // The turn is kept across kinds, so rounding leftovers rotate through the shapes. With three
    // equal shapes and two kinds of one zombie each, every share is 0; the first zombie goes to
    // shape 0 and the second to shape 1.
    int32_t turn = 0;
    for (int32_t k = 0; k < KINDS; ++k) {
        const int32_t count = individual[k];
        if (count <= 0) continue;
        int32_t given = 0;
        for (int32_t i = 0; i < mShapeCount; ++i) {
            const int32_t share = static_cast<int32_t>(mShapes[i]->GetArea() * static_cast<float>(count) / total);
            if (share <= 0) continue;
            sent += spawn(mShapes[i], nullptr, k, share);
            given += share;
        }
        for (; given < count; ++given) {
            sent += spawn(mShapes[turn], nullptr, k, 1);
            turn = (turn + 1) % mShapeCount;
        }
    }
    return sent;
}

// The return value counts broadcasts, not finished zombies. A zombie without a free position is
// still sent, to the holding position, and is counted as well.
int32_t cZombieWarehouse::SpawnZombies(cScene* scene, const cLayoutShape* shape, const COORD3* point, int32_t bodyType,
                                       int32_t count, int32_t chanceFlag2, int32_t chanceFlag4, int32_t passThrough1,
                                       int32_t passThrough2, int32_t routing, int32_t pool) {
    // A body type indexes the zombie manager's tables: one outside them cannot be loaded.
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // A null scene leaves zombies null and returns here, which is why scene can be dereferenced
    // below. The range test comes before the manager is asked about the type.
    if (bodyType < 0 || bodyType > MAX_BODY_TYPE || zombies == nullptr || !zombies->IsBodyTypeLoaded(bodyType)) {
        dbLog("Can't spawn %d bodyType is not loaded \n", bodyType);
        return 0;
    }
    cAIManager* ai = scene->GetAIManager();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;

    int32_t sent = 0;
    for (int32_t i = 0; i < count; ++i) {
        COORD3 position;
        bool found = false;
        if (shape != nullptr) {
            // A shape gives a new point on each try, so retrying can help. A fixed point is probed
            // once, because the same point would give the same answer.
            for (int32_t attempt = 0; attempt < MAX_SPAWN_TRIES && !found; ++attempt) {
                position = GetRandomPointInShape(*shape);
                found = !ProbeOverlaps(position);
            }
        } else if (point != nullptr) {
            position = *point;
            found = !ProbeOverlaps(position);
        } else {
            dbLog("NONE: Couldn't find a valid zombie spawn position (%d / %d)!\n", i, count);
            continue;
        }
        if (!found) {
            if (shape != nullptr)
                dbLog("SHAPE: Couldn't find a valid zombie spawn position (%d / %d)!\n", i, count);
            else
                dbLog("LOC: Couldn't find a valid zombie spawn position (%d / %d)!\n", i, count);
            COORD3 holding;
            if (missions != nullptr) {
                // The reference is to the mission manager's own position, so the step persists
                // across calls and keeps displaced zombies from stacking up. Starting at x = 100,
                // three of them go to 100, 102 and 104.
                COORD3& shared = missions->GetZombieHoldingPosition();
                holding = shared;
                shared.x += HOLDING_STEP;
            }
            position = holding;
        }
        const float heading = RandomUnit(SPAWN_GENERATOR) * FULL_TURN;
        uint32_t flags = 0;
        // Both draws are made whatever the chances are, so changing a chance does not shift later
        // random numbers. The strict comparison against a value scaled to 99 means a chance of 0
        // does not set the flag and a chance of 100 does.
        if (RandomUnit(SPAWN_GENERATOR) * 99.0f < static_cast<float>(chanceFlag2)) flags |= 2;
        if (RandomUnit(SPAWN_GENERATOR) * 99.0f < static_cast<float>(chanceFlag4)) flags |= 4;

        if (broadcasts == nullptr) {
            dbLog("Couldnt spawn Zombie!\n");
            continue;
        }
        cCreateZombieBroadcastEvent event;
        // The second pass-through value fills the upper 32 bits and the first the lower. Going
        // through uint32_t first stops a negative first value from spreading its sign into the
        // upper half: -1 and 3 pack to 0x00000003FFFFFFFF.
        event.SetAt(
            position, heading, bodyType, flags,
            (static_cast<uint64_t>(static_cast<uint32_t>(passThrough2)) << 32) | static_cast<uint32_t>(passThrough1), 0,
            0);
        // Any other pool value, -1 included, leaves the event's own default for the creating
        // player.
        if (pool >= 0 && pool < cZombieManager::SHARED_POOL) event.mCreatingPlayer = pool;
        event.mRoutingMode = routing;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        ++sent;
    }
    return sent;
}

// ---- cSpawnPoint ----

void cSpawnPoint::PlaceActors(cGameActor* actor, bool withParty, const COORD3& reference, bool moveAll) const {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cInitialActorFormation* formation = scene != nullptr ? scene->GetFormation() : nullptr;
    if (formation == nullptr) return;
    // Only position set 0 is used here. The stored angles are in degrees and the formation takes
    // radians.
    formation->Init(mLocation[0], mRegionRadius, mRotation[0] * MISSION_DEGREES_TO_RADIANS,
                    mCameraHeading[0] * MISSION_DEGREES_TO_RADIANS, mCameraPitch[0] * MISSION_DEGREES_TO_RADIANS, true);
    // The leader is placed before any member asks for a free slot, so none of them can take the
    // slot of its player index.
    PlaceInFormation(*formation, actor, actor->GetPlayerIndex());
    cAIManager* ai = scene->GetAIManager();
    const cNPCPartyManager* party = withParty && ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    for (int32_t i = 0; party != nullptr && i < party->GetMemberCount(); ++i) {
        cGameActor* member = party->GetMember(i);
        const cNPCStatusInfo* status = member != nullptr ? member->GetNPCStatusInfo() : nullptr;
        if (status == nullptr) continue;
        if (!moveAll) {
            // Members following someone else stay where they are, unless moveAll skips both tests.
            if (status->mSurvivor.mFollowTarget != actor) continue;
            if (!IsPartyMemberTaken(status->mSurvivor.mActivity, member->GetPosition(), reference)) continue;
        }
        const int32_t slot = formation->GetFirstFreeSlot();
        // A negative slot means the formation is full, so the remaining members could not be
        // placed either and stay where they are.
        if (slot < 0) break;
        PlaceInFormation(*formation, member, slot);
    }
}
