/*
 * Two tables drive everything here: a pending byte per blast point, 1 until its blast has run, and
 * a list of destroyed static props keyed by instance id. TriggerBlast and AddDestroyed fill them
 * during the fight, and Serialise copies them to or from a stream. Loading only restores the
 * tables, so ReplayDestruction has to run afterwards to make the scenery match them. SpawnDebris
 * stands apart: it reads a blast position and broadcasts launches without touching either table.
 */
#include "source/common/ai/battlemanager/battlegunshipdestructionmanager.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float DEGREES = PI / 180.0f;
// The launch handler multiplies the direction it is sent by this speed.
constexpr float LAUNCH_HANDLER_SPEED = 15.0f;
// Pitch is measured up from the horizontal, so even the lowest throw rises and 90 degrees goes
// straight up.
constexpr float DEBRIS_MIN_PITCH = 10.0f * DEGREES;
constexpr float DEBRIS_MAX_PITCH = 90.0f * DEGREES;
constexpr float DEBRIS_MIN_SPEED = 7.0f;
constexpr float DEBRIS_MAX_SPEED = 10.0f;
const char* const DEBRIS_NAMES[] = {"debris_a", "debris_b", "debris_c"};

// Offsets in the battle's own frame, turned into world positions by GetBlastPoint. The index is
// the blast number shared with BLAST_NAMES and mBlastPending, so all three must keep the same
// order; entry 0 only fills the place of "no point".
const COORD3 LOCAL_BLAST_POINTS[cBattleGunshipDestructionManager::NUM_BLAST_POINTS] = {
    {0.0f, 0.0f, 0.0f},   {5.7f, 0.0f, 8.7f},   {6.5f, 0.0f, 15.4f},  {7.8f, 0.0f, 21.7f}, {5.0f, 0.0f, 31.4f},
    {7.9f, 0.0f, 37.0f},  {-1.1f, 0.0f, 8.9f},  {-0.5f, 0.0f, 15.3f}, {-1.4f, 0.0f, 31.0f}, {1.4f, 0.0f, 37.8f},
    {-7.8f, 0.0f, 8.1f},  {-7.7f, 0.0f, 14.5f}, {-7.3f, 0.0f, 24.0f}, {-8.0f, 0.0f, 30.5f}, {-5.6f, 0.0f, 38.5f},
};
const char* const BLAST_NAMES[cBattleGunshipDestructionManager::NUM_BLAST_POINTS] = {
    "NoName",   "blast_01", "blast_02", "blast_03", "blast_04", "blast_05", "blast_06", "blast_07",
    "blast_08", "blast_09", "blast_10", "blast_11", "blast_12", "blast_13", "blast_14",
};

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

}  // namespace

void cBattleGunshipDestructionManager::Reset() {
    mCurrentBlast = NO_BLAST;
    // Slot 0 is no real point; the loops that reset and replay blasts start at 1.
    mBlastPending[0] = 0;
    for (int32_t k = 1; k < NUM_BLAST_POINTS; ++k) mBlastPending[k] = 1;
    for (tDestroyed& record : mDestroyed) record = tDestroyed();
}

COORD3 cBattleGunshipDestructionManager::GetBlastPoint(int32_t point) const {
    // An invalid point yields the world origin, which looks like any other position, so a caller
    // that needs to tell them apart must test IsBlastPoint first.
    return IsBlastPoint(point) ? mBattle.LocalToWorld(LOCAL_BLAST_POINTS[point]) : COORD3(0.0f, 0.0f, 0.0f);
}

int32_t cBattleGunshipDestructionManager::CountDestroyed() const {
    int32_t count = 0;
    for (const tDestroyed& record : mDestroyed) count += record.mId != -1 ? 1 : 0;
    return count;
}

void cBattleGunshipDestructionManager::TriggerBlast(int32_t point) {
    if (!IsBlastPoint(point)) return;
    cAIManager* ai = AIOf(mBattle.GetScene());
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    // A manager given through SetZoneManager wins over the level's.
    cZoneManager* zones = mZones != nullptr ? mZones : level != nullptr ? level->GetZoneManager() : nullptr;
    if (zones != nullptr) zones->RunNamedDestruction(BLAST_NAMES[point]);
    // Cleared even when no zone manager was found, so a later replay can still run the
    // destruction. A point already at 0 is not turned away, which ReplayDestruction depends on.
    mBlastPending[point] = 0;
    dbLog("[BATTLE] Battle %d blast %d (%s) destroyed its scenery\n", mBattle.mIndex, point, BLAST_NAMES[point]);
}

int32_t cBattleGunshipDestructionManager::AddDestroyed(int32_t id, int32_t collision, int32_t render) {
    if (id == -1) return -1;
    // The whole list is searched for the id before a free slot is taken. With slot 0 free and id
    // 40 in slot 1, a single pass would store 40 twice. A repeated id keeps its first collision
    // and render values.
    for (int32_t i = 0; i < NUM_DESTROYED; ++i)
        if (mDestroyed[i].mId == id) return i;
    for (int32_t i = 0; i < NUM_DESTROYED; ++i) {
        if (mDestroyed[i].mId != -1) continue;
        mDestroyed[i] = {id, collision, render};
        return i;
    }
    return -1;
}

void cBattleGunshipDestructionManager::ReplayDestruction() {
    // Blasts need no broadcast manager, so they are replayed before the check that may end the
    // function.
    for (int32_t k = 1; k < NUM_BLAST_POINTS; ++k)
        if (mBlastPending[k] == 0) TriggerBlast(k);
    cBroadcastManager* broadcasts = BattleBroadcasts(mBattle.GetScene());
    if (broadcasts == nullptr) return;
    // Normal routing: each machine's replay acts on its own props.
    for (const tDestroyed& record : mDestroyed) {
        if (record.mId == -1) continue;
        cStaticPropDestroyedBroadcastEvent event;
        event.mPropId = record.mId;
        event.mColMeshIndex = record.mCollision;
        event.mRenderMeshIndex = record.mRender;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
}

void cBattleGunshipDestructionManager::SpawnDebris(int32_t point) {
    cScene* scene = mBattle.GetScene();
    cAIManager* ai = AIOf(scene);
    cBroadcastManager* broadcasts = BattleBroadcasts(scene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Every machine runs the blast; the debris reaches them all through the launch event, so only the
    // host (or an offline game) sends it.
    if (broadcasts == nullptr || environment == nullptr || !IsHostOrOffline()) return;
    const COORD3 from = GetBlastPoint(point);
    cGameActor* boss = mBattle.GetBossActor(0);
    int32_t sent = 0;
    for (int32_t i = 0; i < NUM_DEBRIS; ++i) {
        const float yaw = RandomFloatRange(0.0f, 2.0f * PI);
        const float pitch = RandomFloatRange(DEBRIS_MIN_PITCH, DEBRIS_MAX_PITCH);
        const float speed = RandomFloatRange(DEBRIS_MIN_SPEED, DEBRIS_MAX_SPEED);
        // Cycles through the three names: ten throws ask for four debris_a and three each of the
        // others. A name without an item is skipped, so fewer than ten may be sent.
        const cBaseItem* item = environment->FindItemToSpawn(DEBRIS_NAMES[i % 3]);
        if (item == nullptr) continue;
        // Yaw and pitch become a vector whose length is the speed, with y up. Yaw 0, pitch 30
        // degrees and speed 10 give about (0, 5, 8.7).
        const COORD3 velocity(std::sin(yaw) * std::cos(pitch) * speed, std::sin(pitch) * speed,
                              std::cos(yaw) * std::cos(pitch) * speed);
        cPropCreationParams params;
        // Each prop starts one unit out along its own yaw, which spreads them on a ring instead of
        // stacking them on the point.
        params.mPosition = from + COORD3(std::sin(yaw), 0.0f, std::cos(yaw));
        params.mItemDefinition = const_cast<cBaseItem*>(item);
        params.mName = cStringName(DEBRIS_NAMES[i % 3]);
        params.mInstanceId = environment->NewPropInstanceId();
        cCreateAndLaunchPropBroadcastEvent launch;
        launch.mRequest.SetFromParams(params);
        launch.mRequest.mActor = boss;
        // Divided here because the handler multiplies it back: a speed of 7.5 is sent as a vector
        // of length 0.5.
        launch.mDirection = velocity * (1.0f / LAUNCH_HANDLER_SPEED);
        launch.mActor = boss;
        broadcasts->Broadcast(launch, __FILE__, __LINE__);
        ++sent;
    }
    dbLog("[BATTLE] Battle %d blast %d threw %d debris props\n", mBattle.mIndex, point, sent);
}

bool cBattleGunshipDestructionManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    const bool reading = stream->IsReading();
    // Reading and writing share these local copies. A write sends the current values from them; a
    // read overwrites them, so a stream that fails halfway leaves the live record untouched. The
    // field order is the stored layout and must stay the same for both directions.
    tDestroyed records[NUM_DESTROYED];
    uint8_t pending[NUM_BLAST_POINTS];
    std::memcpy(records, mDestroyed, sizeof(records));
    std::memcpy(pending, mBlastPending, sizeof(pending));
    for (tDestroyed& record : records) {
        if (!SerialiseBattleField(*stream, *cursor, record.mId, flags) || !SerialiseBattleField(*stream, *cursor, record.mCollision, flags) ||
            !SerialiseBattleField(*stream, *cursor, record.mRender, flags))
            return false;
    }
    for (uint8_t& byte : pending)
        if (!SerialiseBattleField(*stream, *cursor, byte, flags)) return false;
    if (!reading) return true;
    // From a save or a peer: pending bytes are 0 or 1 and a record is free (-1) or holds an instance id.
    bool valid = true;
    for (const uint8_t byte : pending) valid = valid && (byte == 0 || byte == 1);
    // -1 marks a free slot, so -1 and above pass, while a single id of -2 refuses the whole
    // record.
    for (const tDestroyed& record : records) valid = valid && record.mId >= -1;
    if (!valid) {
        dbLog("[BATTLE] Battle %d: the saved destruction record is malformed; refused\n", mBattle.mIndex);
        return false;
    }
    // Without the apply flag the data is still consumed and checked, and success means only that
    // it was well formed.
    if (!(flags & cBattleInterface::APPLY_FLAG)) return true;
    // Must come before the copies, since it would wipe them; it also clears mCurrentBlast, which
    // is not in the stream.
    Reset();
    std::memcpy(mDestroyed, records, sizeof(records));
    std::memcpy(mBlastPending, pending, sizeof(pending));
    return true;
}
