/*
 * Runs a boss fight under a gunship that circles the arena, with props that break and bring down
 * scenery. Registration finds the boss, his weapons and the level's nodes and zones, and can be
 * repeated because it fills just what is still empty. The frame update then holds the boss inside
 * his area, moves the ship, and sends the delayed scenery destruction from the host. A breakable
 * passes through its slot in order: watched, broken with an immediate blast, then broadcast and
 * freed. The destruction manager holds what has fallen, is saved after the base battle's record,
 * and is replayed when the battle's data loads.
 */
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/handlersupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float DEGREES = PI / 180.0f;

const char* const BOSS_NAME = "cast_vodevida_boss";
// The position in this list is the weapon slot: RegisterBosses looks up entry i and stores it in
// slot i, so the order must stay in step with the WEAPON_ indices.
const char* const WEAPON_NAMES[cBattleGunship::NUM_BOSS_WEAPONS] = {
    "VodevidaGunship",
    "VodevidaHandGun",
    "VodevidaFlare",
    "VodevidaPreloadMajorExplosive",
    "VodevidaPreloadMinorExplosive",
    "VodevidaPreloadDebrisA",
    "VodevidaPreloadDebrisB",
    "VodevidaPreloadDebrisC",
};
const char* const EXPLOSION_PROP_NAMES[] = {"GunshipMajorExplosion", "GunshipMinorExplosion"};
const char* const GROUND_BREAK_SOUND = "GunshipBattleGroundBreak";

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The first node of a type among those looked at.
cLevelBossNode* FirstOfType(cLevelBossNode* const* nodes, int32_t count, int32_t type) {
    for (int32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr && nodes[i]->mObject->mNodeType == type) return nodes[i];
    return nullptr;
}

// Writes the matches to out in the order they were gathered and returns how many were written. The
// search stops at max, so further matches are dropped, and entries of out past the returned count
// are left untouched.
int32_t AllOfType(cLevelBossNode* const* nodes, int32_t count, int32_t type, cLevelBossNode** out, int32_t max) {
    int32_t found = 0;
    for (int32_t i = 0; i < count && found < max; ++i)
        if (nodes[i] != nullptr && nodes[i]->mObject->mNodeType == type) out[found++] = nodes[i];
    return found;
}

// A reading stream that keeps a copy of every block it hands over.
class cKeptReadStream : public cSerializeStream {
public:
    explicit cKeptReadStream(cSerializeStream& source) : mSource(source) {}
    bool SerializeBlock(uint32_t& cursor, uint8_t* data, uint32_t size, uint32_t flags) override {
        if (!mSource.SerializeBlock(cursor, data, size, flags)) return false;
        // Kept only once the source has delivered the block, so mBytes holds exactly the bytes
        // read so far, in order, and can be read again from the start.
        mBytes.insert(mBytes.end(), data, data + size);
        return true;
    }
    bool IsReading() const override { return true; }
    uint64_t GetCapacity() const override { return mSource.GetCapacity(); }
    std::vector<uint8_t> mBytes;

private:
    cSerializeStream& mSource;
};

}  // namespace

cBattleGunship::cBattleGunship(const tBattleRecord& record) : cBattleInterface(record) { ResetBattle(); }

cBattleGunship::~cBattleGunship() {
    // The ids of a trail's effect and sound are held only in the trail, so they must be stopped
    // before the trails go away with the battle.
    for (tBombFlyTrail& trail : mTrails) StopTrail(trail);
}

void cBattleGunship::ResetBattle() {
    InitBattleState();
    for (tBreakable& breakable : mBreakables) breakable = tBreakable();
    mOrbit = tOrbit();
    mPartners[PARTNER_HAND_GUN].Clear();
    mPartners[PARTNER_FLARE].Clear();
    mDestruction.Reset();
    // -1 matches no elapsed second, so the first orbit step after a reset logs even at second 0.
    mOrbitLogged = -1;
}

// Null pointers, zero counts and default zones stand for "not found yet" in FindBattleNodes.
// Clearing them here is what makes the next registration search the level again.
void cBattleGunship::InitBattleState() {
    mBarrageZone = tCylinderZone();
    mSafeZone = tCylinderZone();
    mMeleeZone = nullptr;
    mAllowableZone = nullptr;
    std::fill(std::begin(mFirstZoneGroup), std::end(mFirstZoneGroup), nullptr);
    std::fill(std::begin(mSecondZoneGroup), std::end(mSecondZoneGroup), nullptr);
    std::fill(std::begin(mSmallZoneGroup), std::end(mSmallZoneGroup), nullptr);
    mFirstType0 = mFirstType1 = mFirstType4 = mFirstType2 = nullptr;
    mNumType3 = mNumType5 = mNumType6 = mNumType0List = 0;
    std::fill(std::begin(mType3Nodes), std::end(mType3Nodes), nullptr);
    std::fill(std::begin(mType5Nodes), std::end(mType5Nodes), nullptr);
    std::fill(std::begin(mType6Nodes), std::end(mType6Nodes), nullptr);
    std::fill(std::begin(mType0List), std::end(mType0List), nullptr);
    mType5Node = mType11Node = mType1Node = nullptr;
    for (tBombFlyTrail& trail : mTrails) {
        // Stop first, then overwrite: assigning a fresh trail would lose the effect and sound ids,
        // and nothing could stop them afterwards.
        StopTrail(trail);
        trail = tBombFlyTrail();
    }
    mTrailNext = 0;
}

void cBattleGunship::PrepareData() {
    // The data must be loaded before OnStart, which replays the destruction on it.
    LoadBattleData(mBattleFile);
    OnStart();
}

void cBattleGunship::OnStart() {
    // Its data is in: a reload or a resume shows the destroyed scenery again.
    cAssetManager* assets = cAssetManager::Instance();
    if (assets != nullptr && mAnimBank[0] != '\0')
        dbLog("[BATTLE] Battle %d bank %s %s\n", mIndex, mAnimBank,
              assets->IsPathBankLoaded(mAnimBank) ? "loaded" : "not loaded");
    mDestruction.ReplayDestruction();
}

// ---- Registration ----

void cBattleGunship::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // Slot 0 is filled by hand rather than through RegisterBossWeapon, so OnWeaponRegistered has
    // to be called here as well; without it the orbit would have no prop. The check for an empty
    // slot keeps a repeated registration from starting the orbit angle over.
    if (GetWeapon(WEAPON_GUNSHIP) == nullptr) {
        // Held like the others but left in sight: it is the ship in the sky.
        cAIManager* ai = AIOf(GetScene());
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        cDynamicProp* gunship = environment != nullptr ? environment->FindPropByName(HashName(WEAPON_NAMES[0])) : nullptr;
        if (gunship != nullptr) {
            mWeapons[WEAPON_GUNSHIP] = tPropHandle::Of(gunship);
            OnWeaponRegistered(gunship, WEAPON_GUNSHIP);
        }
    }
    for (int32_t i = 1; i < NUM_BOSS_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) RegisterBossWeapon(WEAPON_NAMES[i], i, false, false);
    FindBattleNodes();
}

// All or nothing: the boss slot must be used and have a kind, and every weapon slot must resolve
// to a prop. The level nodes and zones are not part of the test, so code that uses them has to
// cope with null pointers and zero counts.
bool cBattleGunship::CheckRegistration() {
    if (!mBosses[BOSS_SLOT].mUsed || mBosses[BOSS_SLOT].mBossKind == tBattleBossSlot::KIND_NONE) return false;
    for (int32_t i = 0; i < NUM_BOSS_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) return false;
    return true;
}

void cBattleGunship::FindBattleNodes() {
    if (mNumType0List == 0) mNumType0List = FindNodes(BOSS_KEY, 0, mType0List, MAX_TYPE0_NODES);
    if (mType5Node == nullptr) FindNodes(BOSS_KEY, 5, &mType5Node, 1);
    if (mType11Node == nullptr) FindNodes(BOSS_KEY, 11, &mType11Node, 1);
    if (mType1Node == nullptr) FindNodes(BOSS_KEY, 1, &mType1Node, 1);
    // One missing entry is enough to gather the nodes again, but each member is assigned only
    // while it is empty, so those found earlier keep their values.
    if (mFirstType0 == nullptr || mFirstType1 == nullptr || mFirstType4 == nullptr || mFirstType2 == nullptr ||
        mNumType3 == 0 || mNumType5 == 0 || mNumType6 == 0) {
        cLevelBossNode* nodes[MAX_NODES_LOOKED_AT] = {};
        int32_t count = 0;
        // Types 0 to 11 share one array, each type appended after the last. Lower types come first
        // and the room left shrinks as they are added: with 10 nodes gathered, the next type may
        // add MAX_NODES_LOOKED_AT - 10. Once the array is full, higher types are not looked at.
        for (int32_t type = 0; type <= 11 && count < MAX_NODES_LOOKED_AT; ++type)
            count += FindNodes(BOSS_KEY, type, nodes + count, MAX_NODES_LOOKED_AT - count);
        if (mFirstType0 == nullptr) mFirstType0 = FirstOfType(nodes, count, 0);
        if (mFirstType1 == nullptr) mFirstType1 = FirstOfType(nodes, count, 1);
        if (mFirstType4 == nullptr) mFirstType4 = FirstOfType(nodes, count, 4);
        if (mFirstType2 == nullptr) mFirstType2 = FirstOfType(nodes, count, 2);
        if (mNumType3 == 0) mNumType3 = AllOfType(nodes, count, 3, mType3Nodes, MAX_NODE_LIST);
        if (mNumType5 == 0) mNumType5 = AllOfType(nodes, count, 5, mType5Nodes, MAX_NODE_LIST);
        if (mNumType6 == 0) mNumType6 = AllOfType(nodes, count, 6, mType6Nodes, MAX_NODE_LIST);
    }
    // The allowed area is the key's type-1 four-corner zone.
    if (mAllowableZone == nullptr) {
        cLevelMarkedZone* zone = nullptr;
        if (FindZonesOfType(BOSS_KEY, 1, &zone, 1) == 1 && zone != nullptr) mAllowableZone = zone->mObject;
    }
    // A radius of 0 or less means the cylinders are not set up yet. Both share the type-1 node as
    // centre and base height and differ only in radius, which the tuning gives in units of
    // BOSS_FOOT.
    if (mType1Node != nullptr && mBarrageZone.mRadius <= 0.0f) {
        const COORD3& centre = mType1Node->mObject->mLocation;
        mBarrageZone.mCentreX = mSafeZone.mCentreX = centre.x;
        mBarrageZone.mBaseHeight = mSafeZone.mBaseHeight = centre.y;
        mBarrageZone.mCentreZ = mSafeZone.mCentreZ = centre.z;
        mBarrageZone.mRadius = gVodevidaBossTuning.mBarrageZoneRadius * BOSS_FOOT;
        mSafeZone.mRadius = gVodevidaBossTuning.mSafezoneRadius * BOSS_FOOT;
    }
}

void cBattleGunship::OnWeaponRegistered(cDynamicProp* prop, int32_t index) {
    if (prop == nullptr) return;
    // The boss's animations draw and holster the hand gun and show the flare through these slots.
    if (index == WEAPON_HAND_GUN) mPartners[PARTNER_HAND_GUN] = tPropHandle::Of(prop);
    if (index == WEAPON_FLARE) mPartners[PARTNER_FLARE] = tPropHandle::Of(prop);
    if (index != WEAPON_GUNSHIP) return;
    // Registering the ship restarts its circle, so the orbit begins from the same angle whenever
    // the prop is taken on.
    mOrbit.mAngle = ORBIT_START_ANGLE;
    mOrbit.mProp = tPropHandle::Of(prop);
    if (prop->mTransform != nullptr) prop->mTransform->mVisibleDistance = GUNSHIP_VISIBLE_DISTANCE;
    dbLog("[BATTLE] Battle %d gunship registered: %s\n", mIndex, prop->GetName() != nullptr ? prop->GetName() : "?");
}

void cBattleGunship::OnReadyHost() {
    GiveWeaponToBoss(BOSS_SLOT, WEAPON_HAND_GUN, true);
    GiveWeaponToBoss(BOSS_SLOT, WEAPON_FLARE, true);
}

void cBattleGunship::OnEnd() {
    // Only the partner handles are dropped here; the weapon slots stay as they are, which is why
    // the gunship can still be looked up for its flag below.
    mPartners[PARTNER_HAND_GUN].Clear();
    mPartners[PARTNER_FLARE].Clear();
    if (cDynamicProp* gunship = GetGunship(); gunship != nullptr && gunship->mTransform != nullptr)
        gunship->mTransform->mFlag &= ~GUNSHIP_FLAG_CLEARED_AT_END;
    cAIManager* ai = AIOf(GetScene());
    if (cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        for (const char* name : EXPLOSION_PROP_NAMES) environment->DestroyPropsNamed(name);
    for (tBombFlyTrail& trail : mTrails) StopTrail(trail);
}

// ---- The frame ----

void cBattleGunship::UpdateBattle(float dt) {
    // The boss, the ship and the trails are stepped without a host check, so each machine moves
    // its own. Breakables are stepped by the host or offline alone, because finishing one sends a
    // broadcast and several machines would send it several times.
    KeepBossInArea();
    StepOrbit(dt);
    if (IsHostOrOffline()) StepBreakables();
    StepTrails(dt);
}

void cBattleGunship::PostUpdateBattle(float) {
    if (!IsHostOrOffline()) return;
    DrawBossDebugDisplay(GetScene(), GetBossActor(BOSS_SLOT), BOSS_KEY);
    DrawBlastPointLabels();
    if (gVodevidaBossTuning.mShowZoneDebug) DebugDrawBattleZones(*this);
}

void cBattleGunship::DrawBlastPointLabels() const {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    // Blast points count from 1; 0 stands for "no blast point" in the breakable slots and in
    // NearestBlastPoint's result.
    for (int32_t k = 1; k < cBattleGunshipDestructionManager::NUM_BLAST_POINTS; ++k) {
        const COORD3 point = GetBlastPoint(k);
        char label[16];
        std::snprintf(label, sizeof(label), "%d", k);
        // Still pending in white, spent in grey.
        const float shade = mDestruction.mBlastPending[k] == 1 ? 1.0f : 0.5f;
        debug->DrawText3D(label, point.x, point.y, point.z, shade, shade, shade, 1.0f, nullptr);
    }
}

// Angle 0 lies on the +Z side of the centre and a quarter turn on the +X side. At angle 0 the sine
// is 0 and the cosine 1, giving centre + (0, altitude, radius); the altitude is added to the
// centre's own height.
COORD3 cBattleGunship::OrbitPosition(float angle) {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const float radius = tuning.mOrbitRadius * BOSS_FOOT;
    return tuning.mOrbitCentre + COORD3(std::sin(angle) * radius, tuning.mOrbitAltitude * BOSS_FOOT,
                                        std::cos(angle) * radius);
}

QUAT cBattleGunship::OrbitRotation(float heading, float bank) {
    const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
    // The bank axis is the direction the ship faces after the turn, so it rolls about its own
    // length. A fixed world axis would turn the same bank into pitch at some points of the circle.
    const COORD3 forward(std::sin(heading), 0.0f, std::cos(heading));
    const QUAT roll = QUAT::FromAxisAngle(forward, bank, false);
    return QUAT::Multiply(roll, turn);
}

void cBattleGunship::StepOrbit(float dt) {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    // The angle advances before the prop is looked up, so the orbit keeps its time even while the
    // ship can't be found. It is never wrapped here; GetOrbitAngle does that for its callers.
    mOrbit.mAngle += tuning.mOrbitRate * DEGREES * dt;
    // A quarter turn less than the orbit angle lays the ship along the circle's tangent. At 90
    // degrees it is on the +X side with heading 0, facing +Z, which is the way a falling angle
    // moves it.
    mOrbit.mHeading = mOrbit.mAngle - 90.0f * DEGREES;
    mOrbit.mBank = tuning.mOrbitBankAngle * DEGREES;
    cDynamicProp* gunship = GetGunship();
    if (gunship == nullptr) return;
    const COORD3 at = OrbitPosition(mOrbit.mAngle);
    gunship->SetRotation(OrbitRotation(mOrbit.mHeading, mOrbit.mBank));
    gunship->SetPosition(at);
    // Whole seconds of battle time limit the log to one line a second instead of one a frame.
    const int32_t second = static_cast<int32_t>(mElapsed);
    if (second != mOrbitLogged) {
        mOrbitLogged = second;
        dbLog("[BATTLE] Battle %d gunship at %.2f, %.2f, %.2f, orbit angle %.4f\n", mIndex, at.x, at.y, at.z,
              mOrbit.mAngle);
    }
}

void cBattleGunship::StepBreakables() {
    const float now = Now();
    cBroadcastManager* broadcasts = BattleBroadcasts(GetScene());
    for (tBreakable& breakable : mBreakables) {
        // Slots that are free, or watched but unbroken, have no time above 0 and are passed over;
        // OnBreakableBroken sets the time.
        if (breakable.mBlastPoint == 0 || breakable.mTime <= 0.0f) continue;
        // With a delay of 2, a prop broken at 40 is sent on the first frame after 42. The gap lets
        // the blast be seen before the scenery gives way.
        if (now <= breakable.mTime + gVodevidaBossTuning.mBreakableDelayTime) continue;
        if (broadcasts != nullptr) {
            cGunshipDestroyGeoBroadcastEvent event;
            event.SetKind1(breakable.mBlastPoint);
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        }
        // The slot is free again only from here on: no prop, no blast point, no time.
        breakable = {-1, 0, -1.0f};
    }
}

void cBattleGunship::StepTrails(float dt) {
    cAIManager* ai = AIOf(GetScene());
    for (tBombFlyTrail& trail : mTrails) trail.Update(dt, ai);
}

// Resetting both ids to NONE makes a second call do nothing, so the destructor, OnEnd, a reset and
// StartTrail can each call it without knowing whether the trail still runs.
void cBattleGunship::StopTrail(tBombFlyTrail& trail) {
    cAIManager* ai = AIOf(GetScene());
    if (trail.mEffect != tBombFlyTrail::NONE && ai != nullptr) ai->StopEffect(trail.mEffect);
    if (trail.mAudioRequest != tBombFlyTrail::NONE) cAudioManager::Instance().StopRequest(trail.mAudioRequest);
    trail.mEffect = tBombFlyTrail::NONE;
    trail.mAudioRequest = tBombFlyTrail::NONE;
    trail.mActive = false;
}

void cBattleGunship::StartTrail(const COORD3& start, const COORD3& end) {
    if (!IsFinitePoint(start) || !IsFinitePoint(end)) return;
    // The slots are used in turn, so when all are taken the one started longest ago is stopped and
    // reused. A point that isn't finite is turned away first and costs no slot.
    tBombFlyTrail& trail = mTrails[mTrailNext];
    StopTrail(trail);
    trail.mStart = start;
    trail.mEnd = end;
    trail.mElapsed = 0.0f;
    // The trail shows by its fly sound, which its first step starts: no particle effect is named for it.
    trail.mActive = true;
    mTrailNext = (mTrailNext + 1) % NUM_TRAILS;
}

// ---- Blasts and breakables ----

bool cBattleGunship::WatchBreakable(int32_t propInstanceId, int32_t blastPoint) {
    // Takes the first free slot and returns false for a bad id, a bad blast point or when all
    // slots are taken. Unlike QueueGeoDestruction it doesn't look for a slot that already has the
    // same blast point.
    if (propInstanceId < 0 || !cBattleGunshipDestructionManager::IsBlastPoint(blastPoint)) return false;
    for (tBreakable& breakable : mBreakables) {
        // A broken one keeps its slot until its delayed destruction has gone out.
        if (breakable.mPropId != -1 || (breakable.mBlastPoint != 0 && breakable.mTime > 0.0f)) continue;
        breakable = {propInstanceId, blastPoint, -1.0f};
        return true;
    }
    return false;
}

// Compares squared distances in three dimensions, which gives the same order without a square
// root. On a tie the earlier node stays, and the result is null when the list is empty.
const cLevelBossNode* cBattleGunship::FindNearestRoofNode(const COORD3& point) const {
    const cLevelBossNode* nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < std::clamp(mNumType0List, 0, MAX_TYPE0_NODES); ++i) {
        const cLevelBossNode* node = mType0List[i];
        if (node == nullptr) continue;
        const float d = (node->mPosition - point).LengthSquared();
        if (nearest == nullptr || d < best) {
            nearest = node;
            best = d;
        }
    }
    return nearest;
}

cDynamicProp* cBattleGunship::FindFlareTarget(const COORD3& point, float radius) const {
    cAIManager* ai = AIOf(GetScene());
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return nullptr;
    cDynamicProp* nearest = nullptr;
    // Starting from the squared radius makes the range limit and the nearest search one test. A
    // prop exactly at the radius counts; broken breakables have a prop id of -1 and are skipped.
    float best = radius * radius;
    for (const tBreakable& breakable : mBreakables) {
        cDynamicProp* prop = breakable.mPropId >= 0 ? environment->GetDynamicPropByInstanceId(breakable.mPropId) : nullptr;
        if (prop == nullptr || prop->mTransform == nullptr) continue;
        const float d = (prop->mTransform->mPosition - point).LengthSquared();
        if (d <= best) {
            nearest = prop;
            best = d;
        }
    }
    return nearest;
}

int32_t cBattleGunship::QueueGeoDestruction(int32_t index, int32_t propInstanceId) {
    if (propInstanceId < 0 || !cBattleGunshipDestructionManager::IsBlastPoint(index)) return -1;
    // A blast point has one slot at most through this path: if it is already watched or waiting
    // for its delay, that slot's index is returned and the new prop id is not stored.
    for (int32_t i = 0; i < NUM_BREAKABLES; ++i) {
        const tBreakable& breakable = mBreakables[i];
        if (breakable.mBlastPoint == index && (breakable.mPropId != -1 || breakable.mTime > 0.0f)) return i;
    }
    for (int32_t i = 0; i < NUM_BREAKABLES; ++i) {
        tBreakable& breakable = mBreakables[i];
        if (breakable.mPropId != -1 || (breakable.mBlastPoint != 0 && breakable.mTime > 0.0f)) continue;
        // The time of -1 leaves the entry merely watched. Nothing is destroyed until
        // OnBreakableBroken reports this prop.
        breakable = {propInstanceId, index, -1.0f};
        return i;
    }
    return -1;
}

cDynamicProp* cBattleGunship::GetGunnerProp() const {
    cDynamicProp* gunship = GetGunship();
    cDynamicPropExtension* behaviour = gunship != nullptr ? gunship->GetExtension() : nullptr;
    if (behaviour == nullptr) return nullptr;
    // The ship's own behaviour is tried as a gun first, then the gun mounted on it as a
    // helicopter. The result is the prop that carries the gun behaviour, or null when neither
    // does.
    if (behaviour->AsGun() != nullptr) return gunship;
    const cHelicopter* helicopter = behaviour->AsHelicopter();
    cDynamicProp* gun = helicopter != nullptr ? helicopter->mGun.Get() : nullptr;
    cDynamicPropExtension* mounted = gun != nullptr ? gun->GetExtension() : nullptr;
    return mounted != nullptr && mounted->AsGun() != nullptr ? gun : nullptr;
}

void cBattleGunship::OnBreakableBroken(int32_t propInstanceId) {
    if (mState != STATE_RUNNING || propInstanceId < 0) return;
    for (tBreakable& breakable : mBreakables) {
        if (breakable.mPropId != propInstanceId) continue;
        // Clearing the prop id makes a second report of the same prop find nothing, so the blast
        // plays once. The blast point and the time stay, which holds the slot until StepBreakables
        // has sent the destruction.
        breakable.mPropId = -1;
        breakable.mTime = Now();
        Blast(breakable.mBlastPoint);
        return;
    }
}

void cBattleGunship::OnStaticPropDestroyed(tAIWord prop, tAIWord collision, tAIWord render) {
    const auto* destroyed = reinterpret_cast<const cProp*>(prop);
    if (destroyed == nullptr) return;
    // The prop's instance id is recorded together with its two part numbers, not its pointer, so
    // the entry doesn't depend on the prop staying alive.
    mDestruction.AddDestroyed(destroyed->GetInstanceId(), static_cast<int32_t>(collision),
                              static_cast<int32_t>(render));
}

void cBattleGunship::Blast(int32_t point) {
    if (!cBattleGunshipDestructionManager::IsBlastPoint(point)) return;
    const COORD3 at = GetBlastPoint(point);
    // The immediate half of a blast: debris, effect and sound. The scenery itself is left standing
    // until DestroyBlast.
    mDestruction.SpawnDebris(point);
    if (cAIManager* ai = AIOf(GetScene())) ai->SpawnEffect(BLAST_EFFECT, this, 0, at.x, at.y, at.z, 0, -1);
    const int32_t sound = cAudioManager::Instance().StartSound(GROUND_BREAK_SOUND, "", at, COORD3(0.0f, 0.0f, 0.0f), "");
    (void)sound;
    dbLog("[BATTLE] Battle %d blast %d at %.2f, %.2f, %.2f\n", mIndex, point, at.x, at.y, at.z);
}

void cBattleGunship::DestroyBlast(int32_t point) {
    mDestruction.TriggerBlast(point);
    // The path finders keep no cached paths, so a blast leaves none to invalidate.
}

int32_t cBattleGunship::NearestBlastPoint(const cBattleGunshipDestructionManager& manager, float x, float z,
                                          float radius) {
    int32_t nearest = 0;
    // Only pending points count, and height is ignored. The radius is inclusive: with radius 5, a
    // point 3 away in x and 4 in z gives 9 + 16 = 25, which is not above 25, so it is taken. The
    // result is 0 when none is in range.
    float best = radius * radius;
    for (int32_t k = 1; k < cBattleGunshipDestructionManager::NUM_BLAST_POINTS; ++k) {
        if (manager.mBlastPending[k] != 1) continue;
        const COORD3 at = manager.GetBlastPoint(k);
        const float dx = at.x - x, dz = at.z - z;
        const float distance = dx * dx + dz * dz;
        if (distance <= best) {
            best = distance;
            nearest = k;
        }
    }
    return nearest;
}

// ---- The area ----

bool cBattleGunship::KeepInArea(const COORD3& point, COORD3& out) const {
    // The output is set on every path, so callers may use it whatever the result. Without a zone
    // every point counts as inside.
    out = point;
    if (mAllowableZone == nullptr || IsPointInQuadZone(mAllowableZone, point, false))
        return true;
    // The clamp works in the battle's local axes, against the box around the zone's corners. If
    // the corners span x from -10 to 10, a point at x 13 comes back at 10 with its z unchanged
    // when that is in range.
    const COORD3 local = WorldToLocal(point);
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) {
        const COORD3 corner = WorldToLocal(mAllowableZone->mPoints[i]);
        // The first corner replaces the zeros; starting from them would stretch the box to the
        // battle's origin when all corners lie to one side of it.
        minX = i == 0 ? corner.x : std::min(minX, corner.x);
        maxX = i == 0 ? corner.x : std::max(maxX, corner.x);
        minZ = i == 0 ? corner.z : std::min(minZ, corner.z);
        maxZ = i == 0 ? corner.z : std::max(maxZ, corner.z);
    }
    const COORD3 clamped(std::clamp(local.x, minX, maxX), local.y, std::clamp(local.z, minZ, maxZ));
    out = LocalToWorld(clamped);
    // The move is sideways only: the world height is put back after the trip through local space.
    out.y = point.y;
    return false;
}

namespace {

template <size_t N>
bool IsInAnyZone(const cMarkedZone* const (&zones)[N], const COORD3& point) {
    for (const cMarkedZone* zone : zones)
        if (IsPointInMarkedZone(zone, point, true)) return true;
    return false;
}

}  // namespace

bool cBattleGunship::IsInAllowableZone(const COORD3& point) const {
    return IsPointInMarkedZone(mAllowableZone, point, true);
}
bool cBattleGunship::IsInZoneGroup1(const COORD3& point) const { return IsInAnyZone(mFirstZoneGroup, point); }
bool cBattleGunship::IsInZoneGroup2(const COORD3& point) const { return IsInAnyZone(mSecondZoneGroup, point); }
bool cBattleGunship::IsInZoneGroup3(const COORD3& point) const { return IsInAnyZone(mSmallZoneGroup, point); }

bool cBattleGunship::ClampToAllowableZone(const COORD3& point, COORD3& out) const {
    out = point;
    // This test passes true where KeepInArea passes false, so a point can fail here and still pass
    // there. In that case the output is the point itself while the result is false.
    if (mAllowableZone == nullptr || IsPointInQuadZone(mAllowableZone, point, true)) return true;
    KeepInArea(point, out);
    return false;
}

bool cBattleGunship::IsOnPlatform(const COORD3& point) const {
    COORD3 inside;
    return ClampToAllowableZone(point, inside);
}

float cBattleGunship::GetOrbitAngle() const {
    const float turn = 2.0f * PI;
    // The remainder keeps the sign of the angle, so a negative one needs a full turn added: -0.5
    // becomes about 5.78. The result lies between 0 and a full turn.
    float angle = std::fmod(mOrbit.mAngle, turn);
    if (angle < 0.0f) angle += turn;
    return angle;
}

void cBattleGunship::KeepBossInArea() {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr) return;
    COORD3 inside;
    if (KeepInArea(boss->GetPosition(), inside)) return;
    // The heading is read before the move and written back after it, so being pushed into the area
    // leaves the way he faces unchanged.
    const float heading = boss->GetHeading();
    boss->SetPosition(inside);
    boss->SetHeading(heading);
}

// ---- Hits ----

void cBattleGunship::OnHit(tHitInfo& hit) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr || hit.mAttackerZombie != nullptr || hit.mVictimZombie != nullptr) return;
    // The victim is tested first, so a hit the boss deals to himself is judged as a hit on him and
    // not as one of his own.
    if (hit.mVictim == boss)
        OnHitOnBoss(hit, boss);
    else if (hit.mAttacker == boss)
        OnHitByBoss(hit, boss);
}

void cBattleGunship::OnHitOnBoss(tHitInfo& hit, cGameActor* boss) {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const bool listedSource = hit.mSource != nullptr && IsActorOfListedKinds(hit.mSource);
    // The factors multiply: with 1.5 for a listed source and 2 while vulnerable, 100 damage
    // becomes 300. Both are applied before the ignore and block tests, so an ignored hit still
    // carries the scaled damage along with its mark.
    if (listedSource) hit.mDamage *= tuning.mGloveWeaponDamageMod;
    const bool vulnerable = IsInBossState(boss, STATE_GROUP_VULNERABLE);
    if (vulnerable) hit.mDamage *= tuning.mVsVodevidaWhileVulnerableMod;
    if (ShowsAnimEventOnAnyController(boss, IGNORE_HITS_ANIM_EVENT)) {
        hit.mIgnored = true;
        return;
    }
    // His current target's blows with anything but the listed weapons are blocked.
    cAIManager* ai = AIOf(GetScene());
    const cNPCAI* npcAI = ai != nullptr ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    const cNPCAIBossLogic* logic = npcAI != nullptr ? npcAI->GetBossLogic(BOSS_KEY) : nullptr;
    const cGameActor* target = logic != nullptr ? logic->GetTarget() : nullptr;
    // Vulnerable or reacting to a hit, he takes every blow.
    if (hit.mAttackType != tHitInfo::HIT_TYPE_GRAPPLE && !vulnerable && !IsInBossState(boss, STATE_GROUP_GUARDED) &&
        hit.mSource != nullptr && !listedSource && target != nullptr && hit.mAttacker == target) {
        // Grapples, hits without a source and blows from anyone but his current target don't reach
        // this point. Without boss logic there is no target, so nothing is blocked.
        hit.mAttackType = HIT_TYPE_BLOCKED;
        hit.mDamage = 0.0f;
        hit.mCausesReaction = false;
    }
}

void cBattleGunship::OnHitByBoss(tHitInfo& hit, cGameActor* boss) {
    cGameActor* victim = hit.mVictim;
    if (victim == nullptr) return;
    const COORD3 to = victim->GetPosition() - boss->GetPosition();
    // The bearing is measured from +Z towards +X: a victim straight along +X gives 90 degrees. A
    // thrown-off hit stores it as a world direction, other hits relative to the way the victim
    // faces.
    const float bearing = std::atan2(to.x, to.z);
    if (hit.mAttackType == tHitInfo::HIT_TYPE_THROWN_OFF) {
        hit.mHitDirection = bearing;
    } else {
        // The difference is wrapped to half a turn either way. A bearing of 170 degrees and a
        // heading of -170 give 340, which becomes -20.
        float relative = bearing - victim->GetHeading();
        while (relative > PI) relative -= 2.0f * PI;
        while (relative < -PI) relative += 2.0f * PI;
        hit.mHitDirection = relative;
    }
    const cNPCItem* definition = victim->GetCharacterDefinition();
    if (victim->IsPlayerControlState0() && definition != nullptr && definition->mNPCType == 2)
        hit.mDamage *= gVodevidaBossTuning.mVsSurvivorDamageMod;
}

// ---- The saved record ----

bool cBattleGunship::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    if (!stream->IsReading())
        return cBattleInterface::Serialise(stream, cursor, flags) && mDestruction.Serialise(stream, cursor, flags);
    // Both parts are checked before either is taken, so a bad destruction record leaves the base's part
    // too: the base's bytes are kept as they are read (a stream is read once, in order) and taken only
    // once the destruction record has been read good.
    cKeptReadStream kept(*stream);
    // A checking pass: with APPLY_FLAG removed the base must only read, not take anything. The
    // caller's cursor moves past the base's part, leaving the stream at the destruction record.
    if (!cBattleInterface::Serialise(&kept, cursor, flags & ~APPLY_FLAG)) return false;
    if (!(flags & APPLY_FLAG)) return mDestruction.Serialise(stream, cursor, flags);
    // Noted now because the second base read below can change the state.
    const bool wasRunning = mState == STATE_RUNNING;
    // The destruction record first: a battle resumed by the base's read replays what it says.
    if (!mDestruction.Serialise(stream, cursor, flags)) return false;
    // The second base read runs over the kept bytes with a cursor of its own, as the caller's
    // cursor already stands past both parts and must not move again.
    cAIMemoryStream again(kept.mBytes.data(), static_cast<uint32_t>(kept.mBytes.size()), true);
    uint32_t at = 0;
    if (!cBattleInterface::Serialise(&again, &at, flags)) return false;
    // A battle that was running before and still is gets its replay here, so that scenery named in
    // the newly read record falls.
    if (wasRunning && mState == STATE_RUNNING) mDestruction.ReplayDestruction();
    return true;
}
