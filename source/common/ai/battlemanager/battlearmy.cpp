/*
 * Runs the army battle around seven weapon slots and three boss slots, where gunner i, helicopter
 * i and minigun 3 + i belong together. Registration is retried until the gunners and props are
 * found, then the ready steps fill each gunner's state block and link him with his helicopter and
 * gun. Each update then seats the gunners on their helicopters, moves the gunship along its circle
 * and tests the local player against the goal node. Nodes are kept as indices into the loaded node
 * list and looked up again at each use.
 */
#include "source/common/ai/battlemanager/battlearmy.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"

const char* const cBattleArmy::BOSS_NAMES[NUM_HELICOPTERS] = {"boss_army_helicopter_1", "boss_army_helicopter_2",
                                                              "boss_army_helicopter_3"};
// The position in this list is the weapon slot, so the order must match the header's constants:
// helicopters from 0, miniguns from 3, the gunship at 6.
const char* const cBattleArmy::WEAPON_NAMES[NUM_ARMY_WEAPONS] = {
    "ArmyHelicopter1", "ArmyHelicopter2", "ArmyHelicopter3", "HelicopterMiniGun1",
    "HelicopterMiniGun2", "HelicopterMiniGun3", "army_ac130"};

namespace {
// Yaw alone, taken from where the rotation sends the +z axis: its x goes first into atan2, its z
// second. A quarter turn about y has w = y = 0.7071, which gives atan2(1, 0), or pi/2. A prop
// without a transform reads as heading 0.
float HeadingOf(const cDynamicProp& prop) {
    if (prop.mTransform == nullptr) return 0.0f;
    const QUAT& q = prop.mTransform->mRotation;
    return std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}
}  // namespace

cBattleArmy::cBattleArmy(const tBattleRecord& record) : cBattleInterface(record) {}

// Setting the goal back to -1 makes RegisterBosses search for it again, since an old index means
// nothing in another node list.
void cBattleArmy::ResetBattle() {
    mOrbitAngle = 0.0f;
    mGoalNode = -1;
    mReached = false;
}

void cBattleArmy::RegisterBosses() {
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i) RegisterBoss(BOSS_NAMES[i], i);
    // Slots already filled are skipped, because this runs again until the registration check
    // passes.
    for (int32_t i = 0; i < NUM_ARMY_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) RegisterBossWeapon(WEAPON_NAMES[i], i, false, false);
    if (mGoalNode >= 0) return;
    cLevelBossNode* goal = nullptr;
    // A failed search leaves mGoalNode at -1, so the next call tries again.
    if (FindNodes(NODE_KIND, NODE_TYPE_GOAL, &goal, 1) != 1) return;
    mGoalNode = BattleNodeIndexOf(GetScene(), goal);
    dbLog("[BATTLE] Battle %d goal node %d\n", mIndex, mGoalNode);
}

bool cBattleArmy::CheckRegistration() {
    // A gunner found before his AI took him over has no block yet: the set-up at ready would miss him.
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i)
        if (!mBosses[i].mUsed || mBosses[i].mBossKind == tBattleBossSlot::KIND_NONE) return false;
    for (int32_t i = 0; i < NUM_ARMY_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) return false;
    return true;
}

// Health is written both to the actor and to his battle slot, and the two must stay equal. The
// range test also protects the mBosses index.
void cBattleArmy::OnBossRegistered(cGameActor* actor, int32_t slot) {
    if (actor == nullptr || slot < 0 || slot >= NUM_HELICOPTERS) return;
    actor->GetStatusInfo().SetHealth(GUNNER_HEALTH);
    mBosses[slot].mHealth = GUNNER_HEALTH;
}

// One search serves all three gunners, so they share the same route. Entries past the found count
// are set to -1: with two nodes found, entries 0 and 1 hold indices and the rest hold -1.
void cBattleArmy::OnReadyHost() {
    cLevelBossNode* route[cNPCAIArmyStateData::MAX_ROUTE_NODES] = {};
    const int32_t found = FindNodes(NODE_KIND, NODE_TYPE_ROUTE, route, cNPCAIArmyStateData::MAX_ROUTE_NODES);
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i) {
        if (cNPCAIArmyStateData* block = GunnerBlock(i)) {
            block->mGunnerIndex = i;
            block->mRouteNodeCount = found;
            for (int32_t n = 0; n < cNPCAIArmyStateData::MAX_ROUTE_NODES; ++n)
                block->mRouteNodes[n] = n < found ? BattleNodeIndexOf(GetScene(), route[n]) : -1;
            dbLog("[BATTLE] Battle %d gunner %d: %d route nodes\n", mIndex, i, found);
        }
        // This stands outside the block test, so a gunner without a state block is still given his
        // gun. Gunner 1 gets weapon 3 + 1 = 4.
        GiveWeaponToBoss(i, WEAPON_FIRST_MINIGUN + i, false);
    }
}

// The block is looked up by the boss kind stored in the slot, and the cast holds only while that
// kind is the army's. An empty slot or an actor without NPC status gives null.
cNPCAIArmyStateData* cBattleArmy::GunnerBlock(int32_t slot) const {
    cGameActor* gunner = GetBossActor(slot);
    cNPCStatusInfo* npc = gunner != nullptr ? gunner->GetNPCStatusInfo() : nullptr;
    cBossKindBlock* kindBlock = npc != nullptr ? npc->mBossStateInfo.GetKindBlock(mBosses[slot].mBossKind) : nullptr;
    return static_cast<cNPCAIArmyStateData*>(kindBlock);
}

void cBattleArmy::OnReady() {
    // Every machine runs the gunners' logics: each gets its helicopter, its loop and the loop's place,
    // where the helicopter stands as the battle starts; the helicopter gets its gunner and gun.
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i) {
        cGameActor* gunner = GetBossActor(i);
        cDynamicProp* helicopter = GetWeapon(WEAPON_FIRST_HELICOPTER + i);
        cDynamicPropExtension* extension = helicopter != nullptr ? helicopter->GetExtension() : nullptr;
        if (cHelicopter* vehicle = extension != nullptr ? extension->AsHelicopter() : nullptr) {
            vehicle->SetGunner(gunner);
            vehicle->SetGun(GetWeapon(WEAPON_FIRST_MINIGUN + i));
        }
        // The helicopter is linked before this test, so a missing block costs only the loop data
        // below.
        cNPCAIArmyStateData* block = GunnerBlock(i);
        if (block == nullptr) continue;
        block->mHelicopter = tPropHandle::Of(helicopter);
        const int32_t loop = i % cNPCAIArmyStateData::NUM_LOOPS;
        block->mLoopIndex = loop;
        // A place already stored for this loop is kept, so running this again does not move it to
        // wherever the helicopter has flown since.
        if (helicopter != nullptr && helicopter->mTransform != nullptr && !block->mPlaced[loop]) {
            block->mPlacements[loop].mPosition = helicopter->mTransform->mPosition;
            block->mPlacements[loop].mAngles = COORD3(0.0f, HeadingOf(*helicopter), 0.0f);
            block->mPlaced[loop] = true;
        }
    }
}

// Shifts by pi, wraps within one turn and shifts back. From 3.0 with dt 1 the sum is 3.2618, which
// wraps to about -3.0214. A non-finite sum restarts the orbit at 0 instead of spoiling each later
// frame.
float cBattleArmy::AdvanceOrbit(float angle, float dt) {
    float next = angle + ORBIT_SPEED * dt;
    if (!std::isfinite(next)) return 0.0f;
    next = std::fmod(next + PI, TWO_PI);
    // fmod keeps the sign of its first argument, so a negative remainder needs one more turn.
    if (next < 0.0f) next += TWO_PI;
    next -= PI;
    // Rounding can land exactly on pi, which the half-open range excludes.
    return next >= PI ? -PI : next;
}

// Angle 0 lies on the +z side of the centre, at (-103, 60, -35), and growing angles move towards
// +x. The height stays constant.
COORD3 cBattleArmy::OrbitPosition(float angle) {
    return COORD3(ORBIT_CENTRE.x + std::sin(angle) * ORBIT_RADIUS, ORBIT_CENTRE.y,
                  ORBIT_CENTRE.z + std::cos(angle) * ORBIT_RADIUS);
}

// Turns the offset by the heading only, so a pitched or rolled helicopter does not tilt the seat.
// At heading 0 the offset stays (0.1, -1.25, 0.4); at pi/2 it becomes (0.4, -1.25, -0.1).
COORD3 cBattleArmy::GunnerSeat(const COORD3& helicopter, float heading) {
    // Headings run from +z towards +x: the offset's x is the helicopter's right, its z its forward.
    const float s = std::sin(heading), c = std::cos(heading);
    return COORD3(helicopter.x + GUNNER_OFFSET.x * c + GUNNER_OFFSET.z * s, helicopter.y + GUNNER_OFFSET.y,
                  helicopter.z - GUNNER_OFFSET.x * s + GUNNER_OFFSET.z * c);
}

void cBattleArmy::UpdateBattle(float dt) {
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i) {
        cGameActor* gunner = GetBossActor(i);
        const cDynamicProp* helicopter = GetWeapon(WEAPON_FIRST_HELICOPTER + i);
        if (gunner == nullptr || helicopter == nullptr || helicopter->mTransform == nullptr) continue;
        const float heading = HeadingOf(*helicopter);
        // Written anew each frame from the helicopter's current transform, so the gunner follows
        // it; he faces a quarter turn from its heading.
        gunner->SetAnimFrame(GunnerSeat(helicopter->mTransform->mPosition, heading), heading + GUNNER_ANGLE);
    }
    mOrbitAngle = AdvanceOrbit(mOrbitAngle, dt);
    if (cDynamicProp* gunship = GetWeapon(WEAPON_GUNSHIP)) {
        gunship->SetPosition(OrbitPosition(mOrbitAngle));
        gunship->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), OrbitHeading(mOrbitAngle), false));
    }
    const cBossNode* goal = BattleNodeAt(GetScene(), mGoalNode);
    const cScene* scene = GetScene();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Once reached, the goal stays reached, even if the player walks away again.
    if (mReached || goal == nullptr || player == nullptr) return;
    const COORD3 d = player->GetPosition() - goal->mLocation;
    // Compares squares to avoid a root, with height included. For radius 5, an offset of (3, 0, 4)
    // gives 25 against 25 and counts.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= goal->mRadius * goal->mRadius) {
        mReached = true;
        dbLog("[BATTLE] Battle %d goal node reached\n", mIndex);
    }
}

void cBattleArmy::PostUpdateBattle(float) {
    // The miniguns are ordinary visible props that the world's prop pass renders; drawing them here as
    // well would double them, so the battle adds only their outline, for the helicopters' debug switch.
    if (!gHelicopterBossTuning.mRenderDebugInfo) return;
    cDebugRenderZoneDrawer drawer;
    DrawMiniguns(drawer);
}

int32_t cBattleArmy::DrawMiniguns(cZoneDebugDrawer& drawer) const {
    int32_t drawn = 0;
    for (int32_t i = 0; i < NUM_HELICOPTERS; ++i) {
        const cDynamicProp* gun = GetWeapon(WEAPON_FIRST_MINIGUN + i);
        if (gun == nullptr || gun->mTransform == nullptr) continue;
        const cDynamicProp* helicopter = GetWeapon(WEAPON_FIRST_HELICOPTER + i);
        cDynamicPropExtension* extension = helicopter != nullptr ? helicopter->GetExtension() : nullptr;
        const cHelicopter* vehicle = extension != nullptr ? extension->AsHelicopter() : nullptr;
        // Manned needs both links that OnReady makes: this very prop as the helicopter's gun, and
        // a gunner set on it.
        const bool manned = vehicle != nullptr && vehicle->GetGun() == gun && vehicle->GetGunner() != nullptr;
        const uint32_t colour = manned ? MINIGUN_MANNED_COLOUR : MINIGUN_IDLE_COLOUR;
        const COORD3& at = gun->mTransform->mPosition;
        // The barrel runs along the gun's local +z, turned by its rotation into the world.
        const COORD3 barrel = gun->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, MINIGUN_BARREL_LENGTH));
        drawer.DrawLine(at, at + barrel, colour);
        drawer.DrawText(at, WEAPON_NAMES[WEAPON_FIRST_MINIGUN + i], colour);
        ++drawn;
    }
    return drawn;
}
