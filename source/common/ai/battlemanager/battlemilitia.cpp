/*
 * Runs a battle against four men that is spread over five levels and carried on from visit to
 * visit. Which men may appear follows from the current level and from who is already registered
 * and beaten in the boss slots. That answer, kept with the level index, then steers the spawning,
 * the names and weapons registered and whether battle data is loaded at all. Each update hands the
 * level's tuning row to the men's logic, hits are reshaped on their way through, and the spawn
 * decisions travel with the serialised battle state.
 */
#include "source/common/ai/battlemanager/battlemilitia.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/online/onlinesession.h"

// The position in this table is the level index that selects the battle file, the tuning row and
// the men due, so the tables must keep the same order. Level id 35, for example, is index 2.
const int32_t cBattleMilitia::LEVEL_IDS[NUM_LEVELS] = {29, 83, 35, 37, 33};
const char* const cBattleMilitia::BATTLE_FILES[NUM_LEVELS] = {
    "data/datafile/battles/battle_militia.txt", "", "data/datafile/battles/battle_militia_b.txt",
    "data/datafile/battles/battle_militia_c.txt", "data/datafile/battles/battle_militia_d.txt"};
const tMilitiaLevelRow cBattleMilitia::LEVEL_ROWS[NUM_LEVELS] = {
    {1.25f, 1.15f, 5.0f, -1.0f, -1.0f, -1.0f, 4}, {1.35f, 1.45f, 3.0f, 5.0f, 9.0f, 5.0f, 4},
    {1.4f, 1.15f, 8.0f, 8.0f, 0.0f, 0.0f, 10},    {1.25f, 1.35f, 8.0f, 5.0f, -1.0f, 4.0f, 2},
    {1.35f, 1.45f, 3.0f, 5.0f, 9.0f, 5.0f, 4},
};
// Slot order, which is not the order of the numbers in the names. The man in slot k + 2 follows
// the man in slot k, so boss_militiamen1 comes after boss_militiamen3.
const char* const cBattleMilitia::BASE_NAMES[NUM_MILITIA] = {"boss_militiamen3", "boss_militiamen4", "boss_militiamen1",
                                                             "boss_militiamen2"};

namespace {

// One rifle for each slot, registered under the slot's own number as its weapon index.
const char* const FIRST_LEVEL_RIFLES[cBattleMilitia::NUM_MILITIA] = {"MilitiaSniperRifle1", "MilitiaSniperRifle2",
                                                                     "MilitiaSniperRifle3", "MilitiaSniperRifle4"};
// Heading and pitch are in radians: 135 degrees and 50 degrees below zero.
constexpr float CAMERA_HEADING = 2.35619f;
constexpr float CAMERA_PITCH = -0.872665f;
constexpr float CAMERA_DISTANCE = 3.0f;
constexpr float CAMERA_HEIGHT = 1.3f;
constexpr float CAMERA_OFFSET = 2.5f;

}  // namespace

cBattleMilitia::cBattleMilitia(const tBattleRecord& record) : cBattleInterface(record) { ResetBattle(); }

// Copies the constant tables into the battle's own arrays, which the rest of the code reads.
// Zeroing the node count also makes the next rooftop test look up its nodes again.
void cBattleMilitia::ResetBattle() {
    for (int32_t i = 0; i < NUM_LEVELS; ++i) {
        std::snprintf(mBattleFiles[i], sizeof(mBattleFiles[i]), "%s", BATTLE_FILES[i]);
        mRows[i] = LEVEL_ROWS[i];
    }
    mLevelIndex = 0;
    for (bool& spawn : mSpawnAllowed) spawn = false;
    mPathNodeCount = 0;
    // A start loads the file of the level it starts in, as every later visit does.
    const int32_t level = LevelIndexOf(CurrentLevelId());
    // Outside the five levels the file name stays as it was.
    if (level != NO_LEVEL) std::snprintf(mBattleFile, sizeof(mBattleFile), "%s", mBattleFiles[level]);
}

int32_t cBattleMilitia::LevelIndexOf(int32_t levelId) {
    for (int32_t i = 0; i < NUM_LEVELS; ++i)
        if (LEVEL_IDS[i] == levelId) return i;
    return NO_LEVEL;
}

// One sign is enough: the actor is present and not alive, the slot is marked dead, or its health
// is used up. The slot's own marks still answer when the actor no longer exists. An unused slot
// may also read as beaten, so callers test mUsed first.
bool cBattleMilitia::IsBeaten(int32_t slot) const {
    if (slot < 0 || slot >= NUM_MILITIA) return false;
    const tBattleBossSlot& man = mBosses[slot];
    const cGameActor* actor = man.mActor.Get();
    return (actor != nullptr && !actor->GetStatusInfo().IsAlive()) || man.mDead || man.mHealth <= 0.0f;
}

// Before anyone is registered the first pair is due, whatever the level. After that level index 0
// considers all four men, while indices 1 to 4 consider only the man in slot index - 1. At level
// index 3, for example, slot 2 is due if he is not beaten himself and slot 0 is registered and
// beaten.
void cBattleMilitia::ComputeSpawnBytes(int32_t levelIndex, bool out[NUM_MILITIA]) const {
    bool any = false;
    for (int32_t k = 0; k < NUM_MILITIA; ++k) {
        out[k] = false;
        any = any || mBosses[k].mUsed;
    }
    if (!any) {
        out[0] = out[1] = true;
        return;
    }
    // This range is empty, so an index outside the table leaves nobody due.
    int32_t first = 0, last = -1;
    if (levelIndex == 0) {
        last = NUM_MILITIA - 1;
    } else if (levelIndex > 0 && levelIndex < NUM_LEVELS) {
        first = last = levelIndex - 1;
    }
    for (int32_t k = first; k <= last; ++k) {
        // A registered man who is not beaten passes this test, so he can appear again on a later
        // visit.
        if (mBosses[k].mUsed && IsBeaten(k)) continue;
        out[k] = k < 2 || (mBosses[k - 2].mUsed && IsBeaten(k - 2));
    }
}

// Refreshes the level index along with the spawn flags. SlotName, RegisterBosses and UpdateBattle
// rely on that index, so this has to run before them on a new level.
bool cBattleMilitia::RecomputeSpawnBytes() {
    mLevelIndex = LevelIndexOf(CurrentLevelId());
    ComputeSpawnBytes(mLevelIndex, mSpawnAllowed);
    for (bool spawn : mSpawnAllowed)
        if (spawn) return true;
    return false;
}

// Works the flags out afresh for every question, so a man beaten since the last one counts. Only
// the four men can be refused; a null or foreign name is let through.
bool cBattleMilitia::ShouldSpawnBoss(const char* name) {
    RecomputeSpawnBytes();
    if (name == nullptr) return true;
    for (int32_t k = 0; k < NUM_MILITIA; ++k) {
        const size_t length = std::strlen(BASE_NAMES[k]);
        if (strncasecmp(name, BASE_NAMES[k], length) != 0) continue;
        // The base name must be followed by nothing or by the suffix. A longer name such as
        // boss_militiamen10 only shares the prefix and is treated as foreign.
        if (name[length] != '\0' && strcasecmp(name + length, "_t1") != 0) continue;
        if (!mSpawnAllowed[k]) dbLog("[BATTLE] Battle %d keeps %s out: not due\n", mIndex, name);
        return mSpawnAllowed[k];
    }
    return true;
}

// Slot 2 is "boss_militiamen1" at level index 0 and "boss_militiamen1_t1" at index 3. On a bad
// slot the buffer still ends up as an empty string.
void cBattleMilitia::SlotName(int32_t slot, char* out, int32_t capacity) const {
    if (out == nullptr || capacity <= 0) return;
    out[0] = '\0';
    if (slot < 0 || slot >= NUM_MILITIA) return;
    std::snprintf(out, static_cast<size_t>(capacity), "%s%s", BASE_NAMES[slot], mLevelIndex != 0 ? "_t1" : "");
}

void cBattleMilitia::GetBattleCameraSettings(tBattleCameraParams* settings) {
    SetBattleFraming(settings, CAMERA_HEADING, CAMERA_PITCH, CAMERA_DISTANCE, CAMERA_HEIGHT, CAMERA_OFFSET);
}

void cBattleMilitia::RegisterBosses() {
    char name[NAME_LENGTH];
    for (int32_t slot = 0; slot < NUM_MILITIA; ++slot) {
        SlotName(slot, name, sizeof(name));
        RegisterBoss(name, slot);
    }
    // At level index 0 each man has a rifle of his own; elsewhere a single rifle and a single
    // blade are registered.
    if (mLevelIndex == 0) {
        for (int32_t i = 0; i < NUM_MILITIA; ++i) RegisterBossWeapon(FIRST_LEVEL_RIFLES[i], i, false, false);
        RegisterBossWeapon("MilitiaMachete", WEAPON_BLADE, false, false);
    } else {
        RegisterBossWeapon("MilitiaSniperRifle", WEAPON_RIFLE, false, false);
        RegisterBossWeapon(mLevelIndex == NUM_LEVELS - 1 ? "MilitiaMachete" : "MilitiaBowieKnife", WEAPON_BLADE, false,
                           false);
    }
}

// Null when the slot has no actor, the actor no NPC status or the status no block of this kind, so
// every caller has to check. The cast is valid only because the block is asked for by this
// battle's own kind.
cNPCAIMilitiaStateData* cBattleMilitia::MilitiaRecord(int32_t slot) const {
    cGameActor* man = GetBossActor(slot);
    cNPCStatusInfo* npc = man != nullptr ? man->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<cNPCAIMilitiaStateData*>(npc->mBossStateInfo.GetKindBlock(BOSS_KIND)) : nullptr;
}

bool cBattleMilitia::IsOnRooftop(const cGameActor* actor) {
    if (actor == nullptr) return false;
    // The nodes are looked up once and then kept. While none has been found, each call searches
    // again.
    if (mPathNodeCount <= 0) {
        cLevelBossNode* found[MAX_PATH_NODES] = {};
        const int32_t count = std::clamp(FindNodes(BOSS_KIND, ROOFTOP_NODE_TYPE, found, MAX_PATH_NODES), 0,
                                         static_cast<int32_t>(MAX_PATH_NODES));
        mPathNodeCount = 0;
        for (int32_t i = 0; i < count; ++i)
            if (found[i] != nullptr && found[i]->mObject != nullptr)
                mPathNodes[mPathNodeCount++] = found[i]->mObject->mLocation;
    }
    // Fewer than three points enclose no area.
    if (mPathNodeCount < 3) return false;
    const COORD3 at = actor->GetPosition();
    // The height test has only a lower bound, measured from the first node: an actor far above the
    // roof still counts as on it.
    return IsPointInPolygonXZ(at, mPathNodes, mPathNodeCount) && at.y >= mPathNodes[0].y - ROOFTOP_DROP;
}

void cBattleMilitia::OnBossRegistered(cGameActor*, int32_t slot) {
    if (mLevelIndex != 0) return;
    cNPCAIMilitiaStateData* record = MilitiaRecord(slot);
    if (record == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        record->mRanges[i] = FIRST_LEVEL_RANGES[i];
        // The squares are stored beside the ranges, so both must change together.
        record->mRangesSquared[i] = FIRST_LEVEL_RANGES[i] * FIRST_LEVEL_RANGES[i];
    }
    record->mSlotIndex = slot;
}

void cBattleMilitia::UpdateBattle(float) {
    const float now = Now();
    const float delay = mLevelIndex == 0 ? gMilitiaBossTuning.mSnipeStartDelay : gMilitiaBossTuning.mStartDelay;
    for (int32_t slot = 0; slot < NUM_MILITIA; ++slot) {
        cNPCAIMilitiaStateData* record = MilitiaRecord(slot);
        if (record == nullptr) continue;
        record->mSlotIndex = slot;
        // A start time of zero or less means not set yet. The first update at time 100 with a
        // delay of 2 stores 102, and later updates leave it alone.
        if (record->mStartTime <= 0.0f) record->mStartTime = now + delay;
    }
    // Outside the five levels there is no row: the logic keeps the settings it has.
    if (mLevelIndex >= 0 && mLevelIndex < NUM_LEVELS) {
        const tMilitiaLevelRow& row = mRows[mLevelIndex];
        tMilitiaPhaseTuning phase;
        phase.mRunSpeedWarp = row.mRunSpeedWarp;
        phase.mReloadSpeedWarp = row.mReloadSpeedWarp;
        phase.mMeleeStopDistance = row.mMeleeStopDistance;
        phase.mMaxMeleeChaseTime = row.mMaxMeleeChaseTime;
        phase.mMeleeSpecialCount = row.mMeleeSpecialCount;
        phase.mValueA = row.mValueA;
        phase.mValueB = row.mValueB;
        ApplyMilitiaPhaseTuning(phase);
    }
    const int32_t jump = TakeMilitiaDebugJump(mLevelIndex);
    // Minus one means that no jump was asked for.
    if (jump == -1) return;
    if (jump < 0 || jump >= NUM_LEVELS) {
        dbLog("[BATTLE] Battle %d: debug_jump %d names none of the five levels; ignored\n", mIndex, jump);
        return;
    }
    dbLog("[BATTLE] Battle %d: debug_jump to level %d (id %d)\n", mIndex, jump, LEVEL_IDS[jump]);
    cLevelTransitionBroadcastEvent event;
    const bool flags[4] = {false, true, false, false};
    event.Set(LEVEL_IDS[jump], flags, 0);
    if (cGame* game = cGame::Instance()) game->QueueLevelStart(GetScene(), event);
}

void cBattleMilitia::PostUpdateBattle(float) {
    // The one militia logic draws the man it is bound to.
    if (IsHostOrOffline())
        for (int32_t slot = 0; slot < NUM_MILITIA; ++slot)
            DrawBossDebugDisplay(GetScene(), GetBossActor(slot), BOSS_KIND);
    // The outline can be drawn only after IsOnRooftop has filled the nodes.
    if (!gMilitiaBossTuning.mDebugRender || mPathNodeCount <= 1) return;
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    static const float PATH_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const int32_t count = mPathNodeCount < MAX_PATH_NODES ? mPathNodeCount : MAX_PATH_NODES;
    // The modulo closes the outline: with four nodes the last line runs from node 3 back to node
    // 0.
    for (int32_t i = 0; i < count; ++i)
        debug->DrawLineSimple(mPathNodes[i], mPathNodes[(i + 1) % count], PATH_COLOUR, 0.0f, 0);
}

void cBattleMilitia::OnStart() {
    RecomputeSpawnBytes();
    LogVisit();
}

void cBattleMilitia::LogVisit() const {
    dbLog("[BATTLE] Battle %d visit to level index %d: spawn %d%d%d%d\n", mIndex, mLevelIndex, mSpawnAllowed[0],
          mSpawnAllowed[1], mSpawnAllowed[2], mSpawnAllowed[3]);
}

void cBattleMilitia::PrepareData() {
    bool registered = false;
    for (const tBattleBossSlot& slot : mBosses) registered = registered || slot.mUsed;
    // The recomputation stands first so that it always runs; behind the other test it could be
    // skipped, leaving the level index below stale.
    if (RecomputeSpawnBytes() || !registered) {
        LogVisit();
        LoadBattleData(mLevelIndex < NUM_LEVELS ? mBattleFiles[mLevelIndex] : "");
        PlacePlayerAtStart();
        return;
    }
    dbLog("[BATTLE] Battle %d: no militiaman is due in level index %d\n", mIndex, mLevelIndex);
    Suspend();
}

void cBattleMilitia::OnHit(tHitInfo& hit) {
    for (int32_t slot = 0; slot < NUM_MILITIA; ++slot) {
        cGameActor* man = GetBossActor(slot);
        if (man == nullptr) continue;
        if (hit.mVictim == man) {
            const cNPCAIMilitiaStateData* record = MilitiaRecord(slot);
            const bool fullReactions = record != nullptr && record->mFullReactions;
            // A man without a record is treated as having no full reactions, so he staggers too.
            if (man->GetStatusInfo().IsInAnimStateSet21() || !fullReactions)
                hit.mAttackType = tHitInfo::HIT_TYPE_STAGGER;
        }
        if (hit.mAttacker == man && hit.mVictim != nullptr) {
            const cNPCAIMilitiaStateData* record = MilitiaRecord(slot);
            cVehicle* vehicle = hit.mVictim->GetStatusInfo().GetVehicle();
            // A victim on foot, or an attacker whose record spares vehicles, leaves the hit as it
            // came.
            if (vehicle == nullptr || (record != nullptr && record->mSparesVehicles)) continue;
            // The push starts along the z axis and is turned to the hit's heading, so the vehicle
            // is driven the way the blow travels.
            const COORD3 push = RotateByHeading(COORD3(0.0f, 0.0f, VEHICLE_PUSH), hit.mHitDirection);
            if (cVehicleKit* body = vehicle->GetKit()) body->ApplyImpulse(push, hit.mContactPoint);
            hit.mRerodiHitDistance = VEHICLE_THROW_DISTANCE;
            hit.mRerodiHitAirTime = VEHICLE_THROW_AIR_TIME;
            hit.mCausesReaction = true;
            hit.mAttackType = tHitInfo::HIT_TYPE_THROWN_OFF;
        }
    }
}

int32_t cBattleMilitia::GetPlayersOutcome() {
    // The second pair appears only after the first is beaten, so the base class may judge the
    // outcome only once all four slots have been used. Otherwise beating the first two could count
    // as the end.
    for (int32_t slot = 0; slot < NUM_MILITIA; ++slot)
        if (!mBosses[slot].mUsed) return OUTCOME_UNDECIDED;
    return cBattleInterface::GetPlayersOutcome();
}

// The flags go through a local byte array in both directions. When reading, all four are checked
// before any is stored, so a refused record leaves the spawn flags untouched.
bool cBattleMilitia::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (!cBattleInterface::Serialise(stream, cursor, flags)) return false;
    uint8_t bytes[NUM_MILITIA];
    for (int32_t k = 0; k < NUM_MILITIA; ++k) bytes[k] = mSpawnAllowed[k] ? 1 : 0;
    for (uint8_t& byte : bytes)
        if (!SerialiseBattleField(*stream, *cursor, byte, flags)) return false;
    if (!stream->IsReading()) return true;
    for (uint8_t byte : bytes) {
        if (byte > 1) {
            dbLog("[BATTLE] Battle %d: a spawn byte of %u in the militia record; refused\n", mIndex, byte);
            return false;
        }
    }
    // Without the apply flag a read only checks the record.
    if ((flags & APPLY_FLAG) == 0) return true;
    for (int32_t k = 0; k < NUM_MILITIA; ++k) mSpawnAllowed[k] = bytes[k] != 0;
    return true;
}
