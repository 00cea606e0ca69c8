// The combat manager's side of limb loss: a zombie damage event that takes limbs sends the limb
// explosion, a frozen-solid zombie that is struck shatters whole, and the limb explosion spawns the
// flying pieces. Every machine applies the damage event to its own copy of the zombie, so the limb
// explosion that follows one stays on each machine, and the shatter, which goes to every machine, is
// sent only by the machine that drives the zombie.
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The two leg bits, limbs 3 and 4. Losing either one is enough for LoseLimbs to mark the zombie a
// crawler.
constexpr uint32_t CRAWLER_LIMBS = (1u << 3) | (1u << 4);

// Null passes straight through, so damage dealt without a prop gives an event without one.
cDynamicProp* AsDynamic(cProp* prop) {
    return prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

// One bad axis fails the whole vector. It screens event directions, bone positions and the speed
// given to a flying piece.
bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A limb-explosion event of the damage event's values.
void FillFromDamage(cZombieExplodeLimbsBroadcastEvent& event, cScene* scene,
                    const cZombieTakingDamageBroadcastEvent& damage, uint32_t mask, cZombieInfo* zombie,
                    cGameActor* actor, cProp* prop) {
    const cZombieTakingDamageBroadcastEvent::tPacked packed = damage.Unpack();
    // The mask is the caller's, and everything else of the blow is taken from the damage event.
    // Flags and routing are left for the caller to set after this.
    event.Set(scene, packed.mHitType, damage.mHitMagnitude, damage.mSliceTravelDir, static_cast<int32_t>(mask), zombie,
              actor, AsDynamic(prop));
}

}  // namespace

// The last word holds the address of the damage event, and zero means there is none, in which case
// nothing happens. The event is used only during the call.
void cCombatManager::OnMeleeHit(cGameActor* actor, cZombieInfo* zombie, cProp* prop, int32_t, float, tAIWord damage) {
    if (const auto* event = reinterpret_cast<const cZombieTakingDamageBroadcastEvent*>(damage))
        OnZombieDamagedByActor(actor, zombie, prop, *event);
}

// The words carry addresses: attacker first, zombie second and the damage event last. Only the
// event is tested here; OnZombieDamagedByZombie tests the two zombies.
void cCombatManager::OnNotify60(tAIWord attacker, tAIWord zombie, tAIWord, tAIWord, tAIWord, tAIWord damage) {
    if (const auto* event = reinterpret_cast<const cZombieTakingDamageBroadcastEvent*>(damage))
        OnZombieDamagedByZombie(reinterpret_cast<cZombieInfo*>(attacker), reinterpret_cast<cZombieInfo*>(zombie),
                                *event);
}

// The word is the address of a limb explosion event. This is where the events sent by the damage
// handlers, the stomp and the freezer bomb come to be acted on.
void cCombatManager::OnNotify63(cGameActor* actor, cZombieInfo* zombie, cProp* other, tAIWord event) {
    if (const auto* limbs = reinterpret_cast<const cZombieExplodeLimbsBroadcastEvent*>(event))
        OnZombieLimbsExploded(actor, zombie, other, *limbs);
}

// Sends up to two events: the limbs the blow takes, then the shatter if the zombie is frozen. A
// frozen zombie struck by a blow that takes a limb gets both, in that order.
void cCombatManager::OnZombieDamagedByActor(cGameActor* actor, cZombieInfo* zombie, cProp* prop,
                                            const cZombieTakingDamageBroadcastEvent& damage) {
    if (zombie == nullptr) return;
    const uint32_t mask = static_cast<uint32_t>(damage.Unpack().mHitFlags);
    // The damage event carries no limb-cut mark: its limbs go by the limb explosion, which each
    // machine makes from its own copy of the event.
    if (mask != 0) {
        cZombieExplodeLimbsBroadcastEvent event;
        FillFromDamage(event, GetScene(), damage, mask, zombie, actor, prop);
        // Without this each machine would send its event to all the others: with four machines,
        // one lost arm would arrive four times on each.
        event.mRoutingMode = BROADCAST_LOCAL_ONLY;
        SendLimbEvent(event);
    }
    // The remote test leaves a single sender. The shatter keeps the event's default routing,
    // unlike the limb event above.
    if (zombie->IsFrozen() && !zombie->IsRemote()) {
        cZombieExplodeLimbsBroadcastEvent shatter;
        // The mask may be zero here, since the flags set below and not the limbs decide on the
        // shatter.
        FillFromDamage(shatter, GetScene(), damage, mask, zombie, actor, prop);
        shatter.mFlags[0] = true;
        shatter.mFlags[1] = true;
        SendLimbEvent(shatter);
    }
}

// Acts only when a zombie without body type select strikes one that uses it. No limb event is sent
// from here: such a blow either shatters a frozen zombie or does nothing more.
void cCombatManager::OnZombieDamagedByZombie(cZombieInfo* attacker, cZombieInfo* zombie,
                                             const cZombieTakingDamageBroadcastEvent& damage) {
    if (attacker == nullptr || zombie == nullptr || attacker->UsesBodyTypeSelect() || !zombie->UsesBodyTypeSelect())
        return;
    if (!zombie->IsFrozen() || zombie->IsRemote()) return;
    cZombieExplodeLimbsBroadcastEvent shatter;
    // No actor and no prop are named, because the blow came from a zombie.
    FillFromDamage(shatter, GetScene(), damage, static_cast<uint32_t>(damage.Unpack().mHitFlags), zombie, nullptr,
                   nullptr);
    shatter.mFlags[0] = true;
    shatter.mFlags[1] = true;
    SendLimbEvent(shatter);
}

// The whole body flag is looked at before the mask, so a shatter returns without touching the last
// severing actor.
void cCombatManager::OnZombieLimbsExploded(cGameActor* actor, cZombieInfo* zombie, cProp* other,
                                           const cZombieExplodeLimbsBroadcastEvent& event) {
    if (zombie == nullptr) return;
    // The event may come from another machine: values that are no number drop it.
    if (!std::isfinite(event.mHitMagnitude) || !IsFinite(event.mSliceTravelDir)) {
        dbLog("[COMBAT] A limb explosion for zombie %d with values that are no number is dropped\n",
              zombie->mZombieIndex);
        return;
    }
    if (event.mFlags[1]) {
        ShatterWholeBody(zombie, event, other);
        return;
    }
    // LoseLimbs does the work and must run to earn the credit. It returns false for a zombie
    // without body type select, and the last severing actor then stays as it was.
    if ((static_cast<uint32_t>(event.mLimbsToExplode) & LIMB_EVENT_MASK) != 0 && LoseLimbs(zombie, event, other, actor))
        zombie->mLastSeveringActor = actor;
}

// Cuts the zombie with a plane and gives the other half to the spare. The health goes to zero
// before the cut, so the zombie stays at zero even when false comes back. False also covers a
// missing spare, though the zombie itself has then been cut.
bool cCombatManager::SliceZombie(cGameActor* actor, cZombieInfo* zombie, cZombieInfo* spare, const COORD3& point,
                                 const COORD3& direction, bool updateSpare) {
    if (zombie == nullptr) return false;
    // Read before the health drops, so that nothing SetHealth does can change the answer.
    const bool wasUpdating = zombie->GetUpdating();
    zombie->SetHealth(0.0f);
    // The cut's offset depends on the weapon in the actor's hand. Without an actor or a held
    // object the name is 0 and the default stays.
    float offset = SLICE_OFFSET;
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    const uint32_t heldName = held != nullptr ? held->GetItemNameHash() : 0u;
    if (heldName == HashName("GiantPinkChainsaw"))
        offset = SLICE_OFFSET_PINK_CHAINSAW;
    else if (heldName == HashName("CementSaw_combo"))
        offset = SLICE_OFFSET_CEMENT_SAW;
    // Without a pose there is nothing to cut.
    if (!zombie->SliceWithPlane(point, direction, false, true, offset)) return false;
    if (spare == nullptr || spare == zombie) return false;
    // The spare takes its place and heading before it starts updating. If the zombie was not
    // updating, or the caller does not want it, the spare is cut where it is.
    if (wasUpdating && updateSpare) {
        spare->SetPosition(zombie->GetPosition(), true);
        spare->SetHeading(zombie->GetHeading());
        spare->SetUpdating(true, GetScene());
    }
    // The spare keeps the other side: the plane turned round.
    spare->SliceWithPlane(point, COORD3(-direction.x, -direction.y, -direction.z), false, true, offset);
    if (cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr)
        ai->SpawnEffectOnZombie(SLICE_EFFECT, static_cast<uint32_t>(zombie->GetOwner()), spare, 0,
                                COORD3(0.0f, 0.0f, 0.0f), true, -1);
    return true;
}

// Each set bit below NUM_LIMBS severs one limb: a mask of 18, bits 1 and 4, severs limbs 1 and 4.
// Higher bits are ignored.
void cCombatManager::SeverLimbs(cGameActor* actor, cZombieInfo* zombie, uint32_t mask, cProp* prop) {
    if (zombie == nullptr) return;
    (void)prop;
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb)
        if ((mask & (1u << limb)) != 0) zombie->SpawnSeveredLimb(actor, limb, nullptr, nullptr);
}

// Returns true for any zombie that uses body type select, even if every limb named was already
// gone or the zombie was not updating.
bool cCombatManager::LoseLimbs(cZombieInfo* zombie, const cZombieExplodeLimbsBroadcastEvent& event, cProp*,
                               cGameActor* actor) {
    if (zombie == nullptr || !zombie->UsesBodyTypeSelect()) return false;
    const float strength = LimbPieceStrength(event.mHitMagnitude);
    const float lift = event.mAttackType == EXPLOSION_ATTACK_TYPE ? LIMB_EXPLOSION_LIFT : LIMB_LIFT;
    // All pieces of one event share this velocity. With direction (1,0,0), strength 3 and lift 2
    // it is (3,2,0), so pieces rise even from a level blow.
    const COORD3 velocity = event.mSliceTravelDir * strength + COORD3(0.0f, lift, 0.0f);
    const uint32_t mask = static_cast<uint32_t>(event.mLimbsToExplode) & LIMB_EVENT_MASK;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    bool kill = false;
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
        if ((mask & (1u << limb)) == 0) continue;
        // The kill limb has no piece of its own. It is only noted here, so that the pieces of the
        // other limbs are spawned before the body goes.
        if (limb == KILL_LIMB) {
            kill = true;
            continue;
        }
        // A limb already gone has no piece to lose.
        if ((zombie->mRemovedLimbs & (1u << limb)) != 0) continue;
        // A zombie that is not updating drops no piece, becomes no crawler and raises no notice.
        // The kill limb was handled above and still counts.
        if (!zombie->GetUpdating()) continue;
        // A local id will do, because each machine makes this event for itself. Without an
        // environment manager the id is -1, which SpawnLimbPiece refuses.
        const int32_t id = environment != nullptr ? environment->AllocateLocalInstanceId() : -1;
        if (const cDynamicProp* piece = SpawnLimbPiece(zombie, limb, velocity, id, false))
            dbLog("[COMBAT] Zombie %d loses limb %d: a flying %s\n", zombie->mZombieIndex, limb, piece->GetName());
        // Set whether or not a piece was spawned, so a full debris manager does not change how the
        // zombie moves.
        if ((CRAWLER_LIMBS & (1u << limb)) != 0) zombie->mStatusFlags |= cZombieInfo::STATUS_CRAWLER;
        if (ai != nullptr) ai->OnZombieLimbSevered(actor, nullptr, zombie);
    }
    if (kill) RemoveZombieBody(zombie);
    return true;
}

// The event's limb mask plays no part: the limbs come from SHATTER_LIMBS. Only the direction is
// read from the event, scaled by one factor for all pieces, with no lift added.
bool cCombatManager::ShatterWholeBody(cZombieInfo* zombie, const cZombieExplodeLimbsBroadcastEvent& event, cProp*) {
    if (zombie == nullptr || !zombie->UsesBodyTypeSelect()) return false;
    const COORD3 velocity = event.mSliceTravelDir * SHATTER_VELOCITY_FACTOR;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // Every machine shatters its own copy under the same ids: the shared counter runs alike on each.
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
        if ((SHATTER_LIMBS & (1u << limb)) == 0) continue;
        // The id is drawn before SpawnLimbPiece can refuse. A machine whose debris manager is full
        // therefore still moves the shared counter on, and later ids stay alike everywhere.
        const int32_t id = environment != nullptr ? environment->AllocateSharedInstanceId() : -1;
        SpawnLimbPiece(zombie, limb, velocity, id, true);
    }
    dbLog("[COMBAT] Zombie %d shatters\n", zombie->mZombieIndex);
    // The effect's place is read before the body goes.
    const COORD3 at = zombie->GetPosition();
    RemoveZombieBody(zombie);
    if (ai != nullptr) {
        ai->SpawnEffect(SHATTER_EFFECT, zombie, -1, at.x, at.y, at.z, 0, -1);
    }
    return true;
}

// Returns null, with nothing spawned, when there is no environment manager, no room for debris, no
// such item or no id. Callers must carry on without a piece.
cDynamicProp* cCombatManager::SpawnLimbPiece(cZombieInfo* zombie, int32_t limb, const COORD3& velocity,
                                             int32_t propId, bool frozen) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (zombie == nullptr || environment == nullptr || limb < 0 || limb >= NUM_ZOMBIE_LIMB_PARTS) return nullptr;
    // The AI manager needs no test of its own here, since the environment manager checked above
    // was reached through it.
    if (!ai->CanCreateDebris()) {
        dbLog("Debris Manager Full - we won't be spawning zombie limbs right now.\n");
        return nullptr;
    }
    const tZombieLimbPart& row = ZombieLimbPartTable[limb];
    // A limb whose row has no frozen variant falls back to its ordinary piece, even in a shatter.
    const char* name = frozen && row.mFrozenVariantName[0] != '\0' ? row.mFrozenVariantName : row.mExplosionEffectName;
    cBaseItem* item = environment->FindItemToSpawn(name);
    if (item == nullptr || propId == -1) return nullptr;
    // The zombie's own position is the fallback. It is replaced only if the bone exists and its
    // position is made of real numbers.
    COORD3 position = zombie->GetPosition();
    if (const MATRIX44* bone = zombie->GetBoneMatrix(row.mHitBone)) {
        const COORD3 at = bone->GetTranslation();
        if (IsFinite(at)) position = at;
    }
    cPropCreationRequestBroadcastEvent request;
    cPropCreationParams params;
    params.mInstanceId = propId;
    params.mPosition = position;
    params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    params.mItemDefinition = item;
    params.mName.Set(name, static_cast<int32_t>(std::strlen(name)));
    params.mFlags = cEnvironmentManager::REQUEST_STATE_0X20;
    // Comes after the last field of the parameters is set. The request then goes straight to the
    // environment manager and is not broadcast, so the piece is made on this machine.
    request.SetFromParams(params);
    cDynamicProp* piece = environment->HandleItemCreationRequestEx(request);
    // A velocity that is no number costs the piece its push, not its existence.
    if (piece != nullptr && IsFinite(velocity)) piece->SetLinearVelocity(velocity);
    return piece;
}

// Sends the event with whatever routing the caller gave it. Without a broadcast manager it is
// dropped.
void cCombatManager::SendLimbEvent(cZombieExplodeLimbsBroadcastEvent& event) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// Changes nothing on the zombie and accepts null, so ShatterWholeBody can still hand the zombie to
// its effect afterwards.
void cCombatManager::RemoveZombieBody(cZombieInfo* zombie) {
    // The kill itself is the limb event handler's, which tells of it; the body's going is the zombie
    // manager's to take up.
    if (zombie != nullptr) dbLog("[COMBAT] Zombie %d's body is gone\n", zombie->mZombieIndex);
}
