// The swarm manager's larva slots and their step, the gas vents, the queen bees' path records and
// wingman table, the queen bees of queen-infected zombies, and the saved wingman record.
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/guardedstream.h"

namespace {

constexpr float NIGHT_FROM_HOUR = 19.0f;
constexpr float NIGHT_UNTIL_HOUR = 7.0f;

constexpr uint32_t LARVAE = HashName("Larvae");
constexpr uint32_t GAS_VENT = HashName("GasVent");
// Where a wingman bee comes back above its player.
const COORD3 SWARM_OFFSET(0.0f, 1.524f, 0.0f);

// The night range wraps past midnight, so the two tests are joined with "or": hours 23 and 3 both
// count as night and 12 does not. The bounds are half-open, so 19.0 is already night and 7.0 is
// already day.
bool IsNight(const cScene& scene) { return scene.GetHour() >= NIGHT_FROM_HOUR || scene.GetHour() < NIGHT_UNTIL_HOUR; }

// Gives null for a null prop, for a prop without an extension, and when the extension answers the
// query with null, so callers can pass a failed spawn straight in and test only the result.
cQueenBee* QueenBeeOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? static_cast<cQueenBee*>(extension->AnswerQuery(cQueenBee::TYPE_ID)) : nullptr;
}

// A prop without a transform reads as standing at the world origin, so distances taken from such a
// prop are measured from there.
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// The pointer refers to a member of the events manager, which keeps ownership; it must not be
// deleted or kept beyond that manager's life.
cZombieBeeMaggotManager* GetZombieBeeManager(const cScene* scene) {
    cZombieEventsManager* events = GetZombieEventsManager(scene);
    return events != nullptr ? &events->GetSwarmManager() : nullptr;
}

// ---- The props layer's side ----

cDynamicProp* cZombieBeeMaggotManager::SpawnProp(const char* name, const COORD3& position, int32_t mode) {
    // Null means there was no environment manager, the request was refused, or the new prop is not
    // a dynamic one. Callers check for it before using the prop.
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return nullptr;
    tPropSpawnRequest request;
    request.Set(name, position, static_cast<uint32_t>(mode), 0);
    // The shared counter's next instance id.
    request.SetInstanceId(4, -1);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    // An id of -1 is the refused request, so it is never looked up.
    cProp* prop = id == -1 ? nullptr : environment->GetPropByInstanceId(id);
    cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
    return dynamic != nullptr ? static_cast<cDynamicProp*>(dynamic) : nullptr;
}

cGameActor* cZombieBeeMaggotManager::GetLocalPlayer() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

cGameActor* cZombieBeeMaggotManager::GetPlayer(int32_t index) const {
    return GetScene() != nullptr && IsValidPlayerIndex(index) ? GetScene()->GetPlayer(index) : nullptr;
}

// The combat layer derives the damage from the larva's speed and direction as it processes the hit.
void cZombieBeeMaggotManager::ProcessLarvaHit(cDynamicProp& larva, cGameActor& player) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    const COORD3 velocity = larva.GetLinearVelocity();
    tHitInfo hit(nullptr, &player, static_cast<cGameActor*>(nullptr), &larva, LARVA_HIT_TYPE, 0.0f, PositionOf(larva));
    hit.mRerodiHitDamageSourcePos = PositionOf(larva);
    // The velocity is split into a unit direction and a length: a larva moving at (0, 3, 4) hits
    // along (0, 0.6, 0.8) with magnitude 5. The caller must therefore set the final velocity
    // before calling this.
    hit.mImpactDirection = COORD3::SafeNormalize(velocity);
    hit.mHitMagnitude = velocity.Length();
    ai->ProcessHit(hit);
}

// The props layer's hit effect is not built; the larva's own logic hears of the hit as it goes.
void cZombieBeeMaggotManager::PlayLarvaHitEffect(cDynamicProp&, const COORD3&) {}

bool cZombieBeeMaggotManager::MayCreateQueenBee() const { return IsHostOrOffline() || GetSessionPlayerCount() >= 2; }

bool cZombieBeeMaggotManager::IsNightOutsideArena() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai ? ai->GetLevel() : nullptr;
    // With no AI manager or no level the arena test is simply false, so the hour alone decides;
    // without a scene the answer is false.
    const bool arena = level && level->GetLevelId() == LEVEL_ARENA_MINIGAMES;
    return scene != nullptr && !arena && IsNight(*scene);
}

float cZombieBeeMaggotManager::Now() const { return GetScene() != nullptr ? GetScene()->GetElapsedSeconds() : 0.0f; }

// ---- Interface ----

void cZombieBeeMaggotManager::Init() {
    // The tables are only emptied here. No prop is destroyed and no bee dismissed, so whatever
    // they pointed to is left to its owner.
    for (tLarvaSlot& slot : mSlots) slot = tLarvaSlot();
    mCount = 0;
    for (tBeePathRecord& record : mPathRecords) record = tBeePathRecord();
    for (cDynamicProp*& vent : mGasVents) vent = nullptr;
    mNumGasVents = 0;
    for (auto& bees : mPlayerBees)
        for (cQueenBee*& bee : bees) bee = nullptr;
    // Far enough in the past that a clock starting at 0 already shows 1000 seconds since the last
    // hit, so the first larva need not wait out the spacing.
    mLastLarvaHit = -1000.0f;
}

void cZombieBeeMaggotManager::Update(float dt) {
    // A slot freed during its step is cleared in place and the others do not shift, so no larva is
    // skipped in that frame.
    for (tLarvaSlot& slot : mSlots)
        if (slot.mObject != nullptr) StepLarva(slot, dt);
}

// Forgets the larva without destroying its prop, so KillLarva has to come first while the pointer
// is still there. The early return lets a slot be freed twice, by the step and by the removal
// notification, with mCount lowered once.
void cZombieBeeMaggotManager::FreeSlot(tLarvaSlot& slot) {
    if (slot.mObject == nullptr) return;
    slot = tLarvaSlot();
    if (mCount > 0) --mCount;
}

void cZombieBeeMaggotManager::StepLarva(tLarvaSlot& slot, float dt) {
    cDynamicProp* larva = slot.mObject;
    // The handle no longer leads to the stored pointer, so the pointer may be stale: the slot is
    // dropped without touching the larva or asking for its destruction.
    if (slot.mHandle.IsSet() && slot.mHandle.Get() != larva) {
        // Destroyed elsewhere without the removal reaching us.
        FreeSlot(slot);
        return;
    }
    // Tested before the time is taken off, so a larva whose time runs out in this step still
    // finishes it and is killed on the next update.
    if (slot.mRemaining <= 0.0f) {
        KillLarva(larva, 0.0f);
        FreeSlot(slot);
        return;
    }
    slot.mRemaining -= dt;
    const float now = Now();
    cGameActor* player = GetLocalPlayer();
    // A leaping larva waits out its timer and then jumps at the local player. While the timer runs
    // the step ends early, so the reach test further down is skipped; it is reached only when the
    // timer is done but the last hit is too recent or there is no player.
    if (slot.mOn) {
        if (slot.mTimer > 0.0f) {
            slot.mTimer -= dt;
            return;
        }
        if (now - mLastLarvaHit > LARVA_HIT_SPACING && player != nullptr) {
            COORD3 toPlayer = player->GetPosition() - PositionOf(*larva);
            // Height is dropped before normalising so that the horizontal speed is the same
            // whether the player stands above or below; the fixed lift is then added on its own.
            toPlayer.y = 0.0f;
            COORD3 aim = COORD3::SafeNormalize(toPlayer) * LARVA_AIM_SPEED;
            aim.y = LARVA_AIM_LIFT;
            larva->SetLinearVelocity(aim);
            // The next leap comes after 4 seconds plus a random share of 4 more: a draw of 0.5
            // gives 6 seconds.
            slot.mTimer = 4.0f + 4.0f * RandomFloat(1.0f);
            return;
        }
    }
    if (player == nullptr) return;
    const COORD3 offset = PositionOf(*larva) - player->GetPosition();
    // Written as a negated "less than" so that a distance that is not a number counts as out of
    // reach, leaving the larva alive.
    if (!(offset.LengthSquared() < LARVA_HIT_REACH_SQ)) return;
    PlayLarvaHitEffect(*larva, PositionOf(*larva) - COORD3(0.0f, LARVA_HIT_EFFECT_DROP, 0.0f));
    KillLarva(larva, 0.0f);
    FreeSlot(slot);
}

void cZombieBeeMaggotManager::OnPropCreated(tAIWord object, tAIWord) {
    auto* prop = reinterpret_cast<cDynamicProp*>(object);
    if (!prop) return;
    // Props are recognised by name hash. Larvae get their durability before they are offered a
    // slot, so even one that TakeLarva turns down has it.
    if (prop->mNameHash == LARVAE) {
        prop->mDurability = LARVA_PROP_VALUE;
        TakeLarva(prop);
    } else if (prop->mNameHash == GAS_VENT && mNumGasVents < MAX_GAS_VENTS) {
        mGasVents[mNumGasVents++] = prop;
        if (prop->mTransform) prop->mTransform->mFlag |= VENT_FLAG;
    }
}

// Only addresses are compared: the object may be of any kind, and it is on its way out.
void cZombieBeeMaggotManager::OnNotify183(void* object) {
    if (object == nullptr) return;
    for (int32_t i = 0; i < mNumGasVents; ++i) {
        if (mGasVents[i] != object) continue;
        RemoveGasVent(mGasVents[i]);
        return;
    }
    // These tables hold bees rather than props, so the removed object is matched through each
    // bee's owner. That reads the bee itself, which must still exist when its prop's removal is
    // announced.
    for (tBeePathRecord& record : mPathRecords) {
        if (record.mBee != nullptr && record.mBee->GetOwner() == object) {
            record = tBeePathRecord();
            return;
        }
    }
    for (auto& bees : mPlayerBees) {
        for (cQueenBee*& bee : bees) {
            if (bee == nullptr || bee->GetOwner() != object) continue;
            bee = nullptr;
            return;
        }
    }
    // The slot is freed without KillLarva, since the prop is already being removed.
    for (tLarvaSlot& slot : mSlots)
        if (slot.mObject != nullptr && slot.mObject == object) FreeSlot(slot);
}

void cZombieBeeMaggotManager::OnObjectCollision(tAIWord objectWord, tAIWord otherWord, tAIWord) {
    const float now = Now();
    // The time of the last hit is shared by the whole swarm, so one larva's hit holds off all the
    // others until the spacing has passed.
    if (!(now - mLastLarvaHit > LARVA_HIT_SPACING)) return;
    cGameActor* player = GetLocalPlayer();
    if (player == nullptr || reinterpret_cast<cGameActor*>(objectWord) != player) return;
    cDynamicProp* larva = nullptr;
    // The other object is compared by address with the tracked larvae and is read only after a
    // match, so a collision with something of another kind is never treated as a prop.
    for (tLarvaSlot& slot : mSlots)
        if (slot.mObject != nullptr && reinterpret_cast<cDynamicProp*>(otherWord) == slot.mObject) larva = slot.mObject;
    if (larva == nullptr || larva->mNameHash != LARVAE) return;
    // Slowed before the hit is built, because ProcessLarvaHit reads the current velocity: a larva
    // arriving at speed 10 hits with magnitude 5.
    larva->SetLinearVelocity(larva->GetLinearVelocity() * 0.5f);
    ProcessLarvaHit(*larva, *player);
    mLastLarvaHit = now;
}

void cZombieBeeMaggotManager::OnNotify217(cZombieInfo* zombie) {
    // Only zombies with the special status bit get a bee, and only where MayCreateQueenBee allows
    // it.
    if (zombie == nullptr || (zombie->mStatusFlags & cZombieInfo::STATUS_SPECIAL) == 0 || !MayCreateQueenBee()) return;
    cDynamicProp* prop = SpawnProp(QUEEN_BEE_NAME, zombie->GetPosition(), ZOMBIE_BEE_CREATION_MODE);
    cQueenBee* bee = QueenBeeOf(prop);
    if (bee == nullptr) return;
    // The bee is given its zombie before it is told to ride, so the riding behaviour starts with
    // its mount already known.
    bee->SetZombie(zombie);
    bee->SetBehaviour(cQueenBee::BEHAVIOUR_RIDE_ZOMBIE);
}

void cZombieBeeMaggotManager::OnLevelRestart() {
    // Brings each present player's bees back above them: with the player at height 2 the bee is
    // put at 3.524. Absent players' bees stay where they are.
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        const cGameActor* actor = GetPlayer(player);
        if (actor == nullptr) continue;
        for (cQueenBee* bee : mPlayerBees[player])
            if (bee != nullptr && bee->GetOwner() != nullptr)
                bee->GetOwner()->SetPosition(actor->GetPosition() + SWARM_OFFSET);
    }
}

void cZombieBeeMaggotManager::SendQueenBee(cGameActor* actor) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // Nothing is spawned while the actor's animation state query answers yes, so that check has to
    // stay ahead of SpawnProp.
    if (actor == nullptr || ai == nullptr || GetQueenBeeServices().QueryNoAnimState(*actor)) return;
    cDynamicProp* prop = SpawnProp(QUEEN_BEE_NAME, actor->GetPosition(), SENT_BEE_CREATION_MODE);
    if (prop == nullptr) return;
    // The bee learns its target through this broadcast. It is not entered in the player's wingman
    // table here.
    cQueenBeeBehaviourChangeBroadcastEvent event;
    event.Set(prop, actor);  // kind 3
    if (cBroadcastManager* broadcasts = ai->GetBroadcastManager()) broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// ---- The saved wingman record ----

bool cZombieBeeMaggotManager::SerialiseSwarm(cGuardedStream& stream, uint32_t flags) {
    // One float per entry in a fixed order, for reading and writing alike. Empty entries are
    // written as 0 so that every later value keeps its place in the record.
    for (int32_t player = 0; player < NUM_SAVED_PLAYERS; ++player) {
        for (int32_t entry = 0; entry < NUM_PLAYER_BEES; ++entry) {
            const cQueenBee* bee = mPlayerBees[player][entry];
            float value = bee != nullptr && bee->GetOwner() != nullptr ? bee->GetHealth() : 0.0f;
            if (!stream.Value(value)) return false;
            // A value is dropped unless it is a finite number above zero and the load flag is set.
            // Skipping with "continue", after the value has been consumed, keeps the next entry
            // lined up.
            if (!stream.IsReading() || !(value > 0.0f) || !std::isfinite(value) || (flags & LOAD_FLAG) == 0) continue;
            const cGameActor* actor = GetPlayer(player);
            if (actor == nullptr) continue;
            cDynamicProp* prop =
                SpawnProp(SWARM_PROP_NAME, actor->GetPosition() + SWARM_OFFSET, SENT_BEE_CREATION_MODE);
            cQueenBee* made = QueenBeeOf(prop);
            if (made == nullptr) continue;
            // The saved health goes into the prop's durability before the bee joins the table.
            prop->mDurability = value;
            AddPlayerBee(player, made);
        }
    }
    return true;
}

bool cZombieBeeMaggotManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (stream == nullptr || position == nullptr) return false;
    static constexpr uint32_t RECORD_SIZE = NUM_SAVED_PLAYERS * NUM_PLAYER_BEES * sizeof(float);
    uint8_t record[RECORD_SIZE] = {};
    // Reading fetches the whole block before any bee is spawned, so a failed read changes nothing
    // in the swarm.
    if (stream->IsReading()) {
        if (!stream->SerializeBlock(*position, record, RECORD_SIZE, 0)) return false;
        cGuardedStream reader = cGuardedStream::Reading(record, RECORD_SIZE);
        return SerialiseSwarm(reader, flags);
    }
    cGuardedStream writer = cGuardedStream::Writing(record, RECORD_SIZE);
    // The record is filled first and goes to the stream only if that succeeded; the order of the
    // two operands matters.
    return SerialiseSwarm(writer, flags) && stream->SerializeBlock(*position, record, RECORD_SIZE, 0);
}

// Asks only for the prop's destruction and leaves the slot alone; the caller frees or refills it.
// The larva is read without a check, so it must be a live prop.
void cZombieBeeMaggotManager::KillLarva(cDynamicProp* larva, float) {
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (environment) environment->RequestDestroyProp(larva->GetSlot());
}

// Takes a free slot if there is one, else the slot of the larva with the least time left, provided
// that time is under the replaceable limit. On false the new larva stays in the world untracked:
// it is never stepped, and OnObjectCollision ignores it.
bool cZombieBeeMaggotManager::TakeLarva(cDynamicProp* larva) {
    if (!larva) return false;
    for (tLarvaSlot& slot : mSlots) {
        if (slot.mObject) continue;
        SetUpSlot(slot, larva);
        ++mCount;
        return true;
    }
    tLarvaSlot* weakest = nullptr;
    for (tLarvaSlot& slot : mSlots) {
        // Among larvae under the limit with 3 and 1 seconds left, the second is chosen; on a tie
        // the earlier slot wins.
        if (slot.mRemaining < REPLACEABLE_BELOW && (!weakest || slot.mRemaining < weakest->mRemaining)) weakest = &slot;
    }
    if (!weakest) return false;
    // The old larva must be killed before SetUpSlot overwrites the only pointer to it here.
    KillLarva(weakest->mObject, REPLACED_KILL_SECONDS);
    SetUpSlot(*weakest, larva);
    return true;
}

void cZombieBeeMaggotManager::SetUpSlot(tLarvaSlot& slot, cDynamicProp* larva) {
    slot = tLarvaSlot();
    slot.mRemaining = LARVA_VALUE;
    slot.mObject = larva;
    slot.mHandle = tPropHandle::Of(larva);
    const QUAT orientation = larva->mTransform ? larva->mTransform->mRotation : QUAT();
    // The chance is drawn only at night outside the arena; by day a larva never becomes a leaper.
    const bool leap = IsNightOutsideArena() && RandomFloat(1.0f) <= NIGHT_LEAP_CHANCE;
    // The impulse is given in the larva's own frame and turned by its rotation, so it is thrown
    // the way it faces. Leapers get the stronger throw.
    larva->ApplyLinearImpulse(orientation.RotateVector(leap ? COORD3(0.0f, 65.0f, 50.0f) : COORD3(0.0f, 50.0f, 30.0f)));
    larva->PlayModelAnimation(LARVA_ANIMATION, 1, 0, cProp::ANY_SECOND_KEY, false);
    slot.mOn = leap;
    slot.mTimer = leap ? 4.0f + 4.0f * RandomFloat(1.0f) : 0.0f;
}

// Fills the gap with the last vent so the list stays packed for the loops that run up to
// mNumGasVents. Removing A from A, B, C leaves C, B, so indices and order do not survive a
// removal.
void cZombieBeeMaggotManager::RemoveGasVent(const cDynamicProp* vent) {
    for (int32_t i = 0; vent != nullptr && i < mNumGasVents; ++i) {
        if (mGasVents[i] != vent) continue;
        mGasVents[i] = mGasVents[--mNumGasVents];
        mGasVents[mNumGasVents] = nullptr;
        return;
    }
}

// ---- Queen bees ----

tBeePathRecord* cZombieBeeMaggotManager::AcquirePathSlot(cQueenBee* bee) {
    if (bee == nullptr) return nullptr;
    for (tBeePathRecord& record : mPathRecords) {
        if (record.mBee != nullptr) continue;
        record = tBeePathRecord();
        record.mBee = bee;
        return &record;
    }
    return nullptr;
}

// Clears every record the bee holds; calling it for a bee with none does nothing.
void cZombieBeeMaggotManager::ReleasePathSlot(const cQueenBee* bee) {
    for (tBeePathRecord& record : mPathRecords)
        if (bee != nullptr && record.mBee == bee) record = tBeePathRecord();
}

// Returns the bee's entry, or -1 for a bad player index or null bee. Adding a bee twice returns
// its existing entry, which keeps it from filling two places or pushing out another bee.
int32_t cZombieBeeMaggotManager::AddPlayerBee(int32_t player, cQueenBee* bee) {
    if (player < 0 || player >= NUM_PLAYERS || bee == nullptr) return -1;
    cQueenBee** bees = mPlayerBees[player];
    for (int32_t entry = 0; entry < NUM_PLAYER_BEES; ++entry)
        if (bees[entry] == bee) return entry;
    for (int32_t entry = 0; entry < NUM_PLAYER_BEES; ++entry) {
        if (bees[entry] != nullptr) continue;
        bees[entry] = bee;
        return entry;
    }
    // Every entry is taken by now, so each can be read without a null check. With healths 40, 20
    // and 20 the result is 1, as only a strictly lower health replaces the choice.
    int32_t weakest = 0;
    for (int32_t entry = 1; entry < NUM_PLAYER_BEES; ++entry)
        if (bees[entry]->GetHealth() < bees[weakest]->GetHealth()) weakest = entry;
    // The dismissed bee takes itself off the table; the entry is the new bee's either way.
    bees[weakest]->Dismiss();
    bees[weakest] = bee;
    return weakest;
}

void cZombieBeeMaggotManager::RemovePlayerBee(int32_t player, const cQueenBee* bee) {
    if (player < 0 || player >= NUM_PLAYERS || bee == nullptr) return;
    // The entry is emptied in place and the others keep their positions, so entry numbers handed
    // out by AddPlayerBee stay valid.
    for (cQueenBee*& entry : mPlayerBees[player])
        if (entry == bee) entry = nullptr;
}

cQueenBee* cZombieBeeMaggotManager::GetPlayerBee(int32_t player, int32_t entry) const {
    if (player < 0 || player >= NUM_PLAYERS || entry < 0 || entry >= NUM_PLAYER_BEES) return nullptr;
    return mPlayerBees[player][entry];
}

// Finds the nearest vent in one pass and leaves the table's order as it was. Null means that the
// bee has no placed owner or that no listed vent has a transform.
cDynamicProp* cZombieBeeMaggotManager::SortVentsByDistance(const cQueenBee& bee) const {
    const cDynamicProp* owner = bee.GetOwner();
    if (owner == nullptr || owner->mTransform == nullptr) return nullptr;
    const COORD3& at = owner->mTransform->mPosition;
    cDynamicProp* nearest = nullptr;
    float nearestSq = 0.0f;
    for (int32_t i = 0; i < mNumGasVents; ++i) {
        cDynamicProp* vent = mGasVents[i];
        if (vent == nullptr || vent->mTransform == nullptr) continue;
        const COORD3 offset = vent->mTransform->mPosition - at;
        const float distanceSq = offset.LengthSquared();
        // Squared distances rank the same as real ones and need no root: vents 3 and 4 away
        // compare as 9 and 16. On a tie the earlier vent is kept.
        if (nearest == nullptr || distanceSq < nearestSq) {
            nearest = vent;
            nearestSq = distanceSq;
        }
    }
    return nearest;
}
