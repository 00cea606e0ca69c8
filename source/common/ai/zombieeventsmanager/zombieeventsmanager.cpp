// The zombie events manager: the sub-managers and the forwarding, the shared cooldowns, the hazard
// areas, the prop-attach queue, the forced targets, the dead-body cleanup, the mercenaries' alert, the
// population snapshot and the statistics lines.
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"

#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieeventsmanager/zombiepopulationsnapshot.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

// The states in which a mercenary can be alerted; one in any other state ignores the hit.
constexpr int32_t MERCENARY_GUARD_STATES[] = {26, 27};

// Height is left out, and the result stays squared, so callers must compare it with a squared
// limit. From (3, any height, 4) to x 0, z 0 it gives 9 + 16 = 25.
float HorizontalDistanceSq(const COORD3& a, float x, float z) {
    const float dx = a.x - x;
    const float dz = a.z - z;
    return dx * dx + dz * dz;
}

// Held by an actor, holding one, or grappling.
bool IsHoldingOrHeld(const cZombieInfo& zombie) {
    // The update info may be null. Only the two actor tests depend on it, so a zombie without one
    // is still judged by its held prop and its grappling flag.
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info != nullptr && (info->mHoldingActor != nullptr || info->mGrabbingActor != nullptr)) return true;
    return zombie.GetHoldingProp() != nullptr || (zombie.mFlags & cZombieInfo::FLAG_GRAPPLING) != 0;
}

// Health is tested as a negated "greater than", so a value that is not a number counts as dead
// too.
bool IsMercenaryOnGuard(const cZombieInfo& zombie) {
    if (!zombie.IsBodyType23To26() || !(zombie.mHealth > 0.0f)) return false;
    for (int32_t state : MERCENARY_GUARD_STATES)
        if (zombie.GetState() == state) return true;
    return false;
}

}  // namespace

// A null scene, a scene without an AI manager and an AI manager without this manager all give
// null, so callers need only one test.
cZombieEventsManager* GetZombieEventsManager(const cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetZombieEventsManager() : nullptr;
}

// ---- Hazard areas ----

bool cHazardAreaLists::Add(int32_t kind, const tHazardArea& area) {
    // A kind out of range or a full list is refused before anything is written, so areas already
    // listed are not overwritten. The count doubles as the index of the next free entry.
    if (kind < 0 || kind >= NUM_KINDS || mCounts[kind] >= MAX_AREAS) return false;
    mAreas[kind][mCounts[kind]++] = area;
    return true;
}

// Only the counts go back to 0. The old areas stay in the arrays, out of reach of loops bounded by
// the count, until Add writes over them from entry 0.
void cHazardAreaLists::Clear() {
    for (int32_t& count : mCounts) count = 0;
}

// ---- Construction ----

cZombieEventsManager::cZombieEventsManager(cScene* scene)
    : cPlaceholderManager(scene),
      mAttractionList(scene),
      mSwarmManager(scene),
      mSpecialAnimSets(scene),
      mEmptyManager(scene),
      mSubManagers{&mAttractionList, &mSwarmManager, &mSpecialAnimSets, &mEmptyManager} {}

// The sub-managers are members, so they go in their list order after this body.
cZombieEventsManager::~cZombieEventsManager() = default;

// ---- What the rules read of the scene ----

float cZombieEventsManager::Now() const { return GetScene() != nullptr ? GetScene()->GetElapsedSeconds() : 0.0f; }

// Null without a scene. The rules below test the result before they walk the zombies.
cZombieManager* cZombieEventsManager::GetZombies() const {
    return GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr;
}

cGameActor* cZombieEventsManager::GetLocalPlayer() const {
    const cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Each test can only forbid the cleanup. Without a scene or an AI manager there is no level or
// minigame to forbid it, so the answer is then true unless a mesh is connected.
bool cZombieEventsManager::IsCleanupAllowed() const {
    if (GetConnectedMesh() != nullptr) return false;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    if (level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES) return false;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames == nullptr || minigames->GetCurrentMiniGame() != CLEANUP_FREE_MINIGAME;
}

// The reference is the hash of an actor's name, not an index. Null means that no such actor was
// found now; UpdateForcedTargets asks again on a later frame.
cGameActor* cZombieEventsManager::ResolveActor(uint32_t reference) const {
    const cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    return actors != nullptr ? actors->FindNPCByNameHash(reference, true) : nullptr;
}

// The status flag belongs to the actors' status info, which does not say yet when an order is done;
// an actor that has left play ends it.
bool cZombieEventsManager::IsForcedTargetDone(const cGameActor& actor) const { return !actor.IsActive(); }

// Which prop a zombie stands on is the zombie's ground contact's, which keeps none yet.
cDynamicProp* cZombieEventsManager::GetAttachTarget(cZombieInfo&) const { return nullptr; }

// Without a broadcast manager nothing is sent, and the caller is not told: UpdateAttachQueue takes
// the zombie off the queue either way.
void cZombieEventsManager::SendSpawnAttachedToProp(cZombieInfo& zombie, cDynamicProp* target) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cZombieSpawnAttachedToPropBroadcastEvent event;
    event.SetWithPosition(&zombie, target, zombie.GetPosition());
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cZombieEventsManager::SetOnFire(cZombieInfo& zombie, float seconds) { zombie.SetOnFire(seconds, 0, nullptr, nullptr); }

void cZombieEventsManager::DrawStatisticsLine(float x, float y, const char* text) {
    static constexpr float YELLOW[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    cDebugRender::DrawScreenText(x, y, YELLOW, 1.0f, text);
}

// ---- AI interface ----

void cZombieEventsManager::Init() {
    // The sub-managers are set up first, in the order of the array the constructor fills; the
    // manager's own clocks follow.
    for (cAIInterface* sub : mSubManagers) sub->Init();
    mAlarmTime = 0.0f;
    mAttackCooldownTime = 0.0f;
    // One full spacing before time 0, so a check made at time 0 finds the spacing already over. A
    // stamp of 0 would make the first one wait.
    mLedgeStamp = -LEDGE_SPACING_SECONDS;
    mGasStamp = 0.0f;
    // Measured against the scene's clock, so no cleanup runs before that clock reaches
    // CLEANUP_SECONDS.
    mLastCleanupTime = 0.0f;
    mCleanupCursor = 0;
}

void cZombieEventsManager::Update(float dt) {
    // One lure acts per frame: the flag it raised is taken down for the next.
    ClearSharedLureFlag();
    // The sub-managers go first, after the lure flag is down, so the flag stays up for the rest of
    // the frame once one of them raises it. The manager's own rules then work on what they left.
    for (cAIInterface* sub : mSubManagers) sub->Update(dt);
    UpdateHazards();
    UpdateAttachQueue();
    UpdateForcedTargets();
    UpdateCleanup();
}

void cZombieEventsManager::Render(int32_t viewKind) {
    for (cAIInterface* sub : mSubManagers) sub->Render(viewKind);
}

void cZombieEventsManager::DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) {
    for (cAIInterface* sub : mSubManagers) sub->DebugText(viewKind, cursor, step);
    cZombieManager* zombies = GetZombies();
    // Tested after the sub-managers have written, so the setting hides only the two statistics
    // lines below and not their text.
    if (!gConfig.RenderZombieStats || cursor == nullptr || zombies == nullptr) return;
    int32_t updating = 0;
    int32_t rendering = 0;
    zombies->GetListCounts(&updating, &rendering, nullptr);
    char line[96];
    std::snprintf(line, sizeof(line), "Updating/Rendering/ Zombies In Level: (%d/%d)", updating, rendering);
    DrawStatisticsLine(cursor->mX, cursor->mY, line);
    // The cursor is shared with whoever writes next, so it must move down once per line. Starting
    // at 100 with a step of 12, the lines stand at 100 and 112 and the cursor is left at 124.
    cursor->mY += step;
    std::snprintf(line, sizeof(line), "Alive/total/max Zombies In Level: (%d/%d/%d)", zombies->GetNumAliveZombies(),
                  zombies->GetNumZombies(), zombies->GetTotalZombies());
    DrawStatisticsLine(cursor->mX, cursor->mY, line);
    cursor->mY += step;
}

// Only the swarm manager's record goes through here; the zombie population has its own path in
// SerialiseSections.
bool cZombieEventsManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    return mSwarmManager.Serialise(stream, position, flags);
}

// One entry for both directions, chosen by the stream. Writing captures the population and then
// stores it; reading parses, validates and only then applies. False means that a step failed or
// that the stream, the position or the zombie manager is null.
bool cZombieEventsManager::SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t) {
    cZombieManager* zombies = GetZombies();
    if (stream == nullptr || position == nullptr || zombies == nullptr) return false;
    cPopulationSnapshot snapshot;
    if (!snapshot.IsUsable()) return false;
    // A failed capture stops here, before anything is written to the stream.
    if (!stream->IsReading()) return snapshot.Capture(*zombies) && snapshot.Serialise(*stream, *position);
    // Parsed and checked whole first: a record refused anywhere leaves the population as it was.
    uint32_t cursor = *position;
    // Parsing moves the local cursor, not the caller's position, so a refused record also leaves
    // the position where it was.
    if (!snapshot.Serialise(*stream, cursor) || !snapshot.Validate(*zombies)) return false;
    *position = cursor;
    // The position is already past the record at this point, so a false from here means the record
    // was read and found valid but could not be applied.
    return snapshot.Apply(*zombies);
}

// ---- Forwarded notifications ----

#define FORWARD(call)                                      \
    do {                                                   \
        for (cAIInterface * sub : mSubManagers) sub->call; \
    } while (false)

// The macro behind these handlers repeats the call for each sub-manager in array order. Its
// arguments are evaluated anew each time, so they must be plain values without side effects.
void cZombieEventsManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    FORWARD(OnPlayerTookObject(actor, prop));
}
void cZombieEventsManager::OnNotify20(cGameActor* source, cProp* prop, cZombieInfo* zombie) {
    FORWARD(OnNotify20(source, prop, zombie));
}
void cZombieEventsManager::OnNotify23(cGameActor* actor, cProp* prop) { FORWARD(OnNotify23(actor, prop)); }
void cZombieEventsManager::OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) {
    FORWARD(OnPropLeftZombie(prop, zombie));
}
void cZombieEventsManager::OnNotify33(cZombieInfo* zombie, cProp* prop) { FORWARD(OnNotify33(zombie, prop)); }
void cZombieEventsManager::OnNotify34(cZombieInfo* zombie, cProp* prop) { FORWARD(OnNotify34(zombie, prop)); }
void cZombieEventsManager::OnObjectCollision(tAIWord object, tAIWord other, tAIWord point) {
    FORWARD(OnObjectCollision(object, other, point));
}
void cZombieEventsManager::OnCharacterRegistered(cGameActor* actor) { FORWARD(OnCharacterRegistered(actor)); }
void cZombieEventsManager::OnNotify116(cGameActor* actor) { FORWARD(OnNotify116(actor)); }
void cZombieEventsManager::OnNotify119(tAIWord killer, cGameActor* victim) { FORWARD(OnNotify119(killer, victim)); }
void cZombieEventsManager::OnPropCreated(tAIWord prop, tAIWord flag) { FORWARD(OnPropCreated(prop, flag)); }
void cZombieEventsManager::OnNotify214(int32_t player) { FORWARD(OnNotify214(player)); }
void cZombieEventsManager::OnNotify217(cZombieInfo* zombie) { FORWARD(OnNotify217(zombie)); }

void cZombieEventsManager::OnLevelTransitionFinishing() {
    FORWARD(OnLevelTransitionFinishing());
    // The AI managers are initialised again after it: nothing queued may outlive the players.
    for (cZombieInfo*& zombie : mAttachQueue) zombie = nullptr;
    // The entries and their count must be cleared together: the loops trust the count, and the
    // removals keep the entries beyond it empty.
    mNumAttachQueue = 0;
    for (tForcedTarget& record : mForcedTargets) record = tForcedTarget();
    mNumForcedTargets = 0;
}

void cZombieEventsManager::OnLevelRestart() {
    FORWARD(OnLevelRestart());
    // A point on the scene's clock, not a remaining time: a restart at second 40 stores 40 plus
    // ALARM_SECONDS.
    mAlarmTime = Now() + ALARM_SECONDS;
}

void cZombieEventsManager::OnPlayerJoined(int32_t player) {
    FORWARD(OnPlayerJoined(player));
    if (cZombieManager* zombies = GetZombies()) zombies->ResetForResync();
}

// The zombie asset physics manager keeps no object of its own to clear. After the sub-managers, every
// updating zombie forgets the object; the object's own logic hears of its going from the props layer.
void cZombieEventsManager::OnNotify183(void* object) {
    // Null must stop here: it would match unresolved forced-target records and be passed on to
    // each updating zombie as an object to forget.
    if (object == nullptr) return;
    FORWARD(OnNotify183(object));
    // Walked from the back, so closing a gap moves only entries that were already checked. With A,
    // B, C and B removed, C moves to entry 1, the last entry is nulled and the walk goes on with
    // A.
    for (int32_t i = mNumAttachQueue - 1; i >= 0; --i) {
        if (mAttachQueue[i] != object) continue;
        for (int32_t j = i + 1; j < mNumAttachQueue; ++j) mAttachQueue[j - 1] = mAttachQueue[j];
        mAttachQueue[--mNumAttachQueue] = nullptr;
    }
    // Only the resolved pointer is dropped. The record and its reference stay, so
    // UpdateForcedTargets looks the actor up again instead of using a pointer to a removed object.
    for (tForcedTarget& record : mForcedTargets)
        if (record.mActor == object) record.mActor = nullptr;
    cZombieManager* zombies = GetZombies();
    for (int32_t n = 0; zombies != nullptr && n < zombies->GetUpdatingCount(); ++n)
        if (cZombieInfo* zombie = zombies->GetUpdatingZombie(n)) zombie->ForgetObject(object);
}

void cZombieEventsManager::OnPropHitWorld(tAIWord propWord, tAIWord, tAIWord contact, tAIWord) {
    const cProp* prop = reinterpret_cast<const cProp*>(propWord);
    // IsDynamic has to be tested before the cast below, which does not check the type itself. The
    // contact only has to be present; the alert uses the prop's own position.
    if (prop == nullptr || !prop->IsDynamic() || contact == 0) return;
    const cDynamicProp* dynamic = static_cast<const cDynamicProp*>(prop);
    if (dynamic->mTransform == nullptr || (dynamic->mTransform->mFlag & ALERTING_PROP_FLAG) == 0) return;
    const cScene* scene = GetScene();
    // Only a prop owned by the local player counts, as AlertMercenaries accepts no other actor.
    // Another player's prop alerts nobody here.
    if (scene == nullptr || dynamic->GetOwnerPlayerIndex() != scene->GetLocalUserPlayer()) return;
    AlertMercenaries(GetLocalPlayer(), dynamic->mTransform->mPosition);
}

#undef FORWARD

// ---- Population rules ----

void cZombieEventsManager::OnZombieUpdatingChanged(bool updating, cZombieInfo* zombie) {
    // Only waking matters; a zombie that stops updating keeps its targets and its animation set.
    if (!updating || zombie == nullptr) return;
    // The attractors listed before the zombie woke are offered to it now: a new attractor is only
    // offered to the zombies updating when it comes.
    mAttractionList.OfferTargets(zombie);
    if (zombie->mBodyType != BODY_TYPE_GAS_ZOMBIE) return;
    cZombieManager* zombies = GetZombies();
    // Tested before a set is picked, so a zombie gets both the set and the behaviour's class or
    // neither of them.
    if (zombies == nullptr || zombies->GetGasZombieBehaviour() == nullptr) return;
    // A zombie that already has a set of the gas kind keeps it, so waking again does not pick
    // another.
    if (mSpecialAnimSets.IsSpecialAnimSetOfKind(cZombieSpecialAnimSets::KIND_GAS, zombie->GetAnimSetItem())) return;
    if (const cZombieAnimSetItem* set = mSpecialAnimSets.PickSpecialAnimSet(cZombieSpecialAnimSets::KIND_GAS)) {
        // The behaviour's class would give the zombie its full health again: what it has lost stays lost.
        const float health = zombie->mHealth;
        zombie->SetSpawnRecord(set);
        zombie->SetClassInfo(zombies->GetGasZombieBehaviour());
        // Must come after SetClassInfo. A zombie worn down to 40 of 100 would otherwise wake with
        // 100 again.
        zombie->mHealth = health;
    }
}

// Reached from a flagged prop hitting the world, with the prop's position as the point. Only
// updating mercenaries on guard react, so one that sleeps is not woken by it.
void cZombieEventsManager::AlertMercenaries(const cGameActor* actor, const COORD3& point) {
    if (actor == nullptr || actor != GetLocalPlayer()) return;
    cZombieManager* zombies = GetZombies();
    for (int32_t n = 0; zombies != nullptr && n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || !IsMercenaryOnGuard(*zombie)) continue;
        const COORD3 offset = zombie->GetPosition() - point;
        // This offset includes the height, unlike the hazard areas' distance, so a mercenary far
        // above or below the point may stay on guard. One exactly at the limit is not alerted.
        if (offset.LengthSquared() < MERCENARY_ALERT_DISTANCE_SQ) zombie->SetDesiredState(MERCENARY_ALERT_STATE, false);
    }
}

// True means that the zombie is in the queue, whether added now or before, so a repeated request
// is harmless and takes no second entry. New zombies go to the end, which keeps the order of
// arrival.
bool cZombieEventsManager::QueuePropAttach(cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    for (int32_t i = 0; i < mNumAttachQueue; ++i)
        if (mAttachQueue[i] == zombie) return true;
    if (mNumAttachQueue >= MAX_ATTACH_QUEUE) {
        // Logged at the first refusal only, since a full queue could otherwise write a line at
        // each request. Later refusals still return false.
        if (!mAttachQueueFullLogged) dbLog("cZombieEventsManager: the prop-attach queue is full\n");
        mAttachQueueFullLogged = true;
        return false;
    }
    mAttachQueue[mNumAttachQueue++] = zombie;
    return true;
}

// The actor is stored by reference and not looked up here, so a target can be ordered before its
// actor exists.
bool cZombieEventsManager::AddForcedTarget(cZombieInfo* zombie, uint32_t actorReference) {
    if (zombie == nullptr) return false;
    if (mNumForcedTargets >= MAX_FORCED_TARGETS) {
        if (!mForcedTargetsFullLogged) dbLog("cZombieEventsManager: every forced-target record is taken\n");
        mForcedTargetsFullLogged = true;
        return false;
    }
    tForcedTarget& record = mForcedTargets[mNumForcedTargets++];
    // Reset first, so that no actor pointer from an earlier use of the entry remains; a leftover
    // would be taken as already resolved.
    record = tForcedTarget();
    record.mZombie = zombie;
    // UpdateForcedTargets reaches the zombie through this handle and passes over the record when
    // it gives null.
    record.mZombieHandle = tZombieHandle::Of(zombie);
    record.mActorReference = actorReference;
    return true;
}

// Runs once per frame for each kind. Only living zombies that chase or wander, are free of any
// hold and pass UsesBodyTypeSelect are tested against the areas.
void cZombieEventsManager::ApplyHazardKind(int32_t kind) {
    cZombieManager* zombies = GetZombies();
    const int32_t areas = mHazardAreas.GetCount(kind);
    if (zombies == nullptr || areas == 0) return;
    for (int32_t n = 0; n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) continue;
        const int32_t state = zombie->GetState();
        if ((state != ZOMBIESTATE_CHASE && state != ZOMBIESTATE_WANDER) || !(zombie->mHealth > 0.0f) ||
            IsHoldingOrHeld(*zombie) || !zombie->UsesBodyTypeSelect())
            continue;
        for (int32_t a = 0; a < areas; ++a) {
            const tHazardArea& area = *mHazardAreas.GetArea(kind, a);
            if (area.mRadiusSq < HAZARD_MIN_RADIUS_SQ) continue;
            // Standing exactly on the edge is outside: with a squared radius of 9, a zombie 3 away
            // is not touched.
            if (!(HorizontalDistanceSq(zombie->GetPosition(), area.mX, area.mZ) < area.mRadiusSq)) continue;
            if (kind == HAZARD_NO_EFFECT) continue;
            if (kind != HAZARD_BURNING) {
                // These are flags, so two overlapping areas do no more than one.
                zombie->GetUpdateInfo()->mInHazardArea = true;
                RequestZombieSlip(zombie);
                continue;
            }
            // Taken per area and per update, not scaled by the frame time. A zombie inside two
            // burning areas loses twice BURN_DAMAGE in one frame.
            zombie->mHealth -= BURN_DAMAGE;
            // The health was above 0 when the zombie was chosen, so this catches the moment it
            // runs out. The walk over the areas goes on, and a further one may take it below 0.
            if (zombie->mHealth <= 0.0f && zombie->GetPriorityCalcInfo() != nullptr)
                zombie->GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::DEAD, true);
            // A zombie already on fire keeps its burning time; without this test a new random time
            // would be set on each frame spent inside the area.
            if (!zombie->GetUpdateInfo()->mOnFire)
                SetOnFire(*zombie, RandomFloatRange(BURN_MIN_SECONDS, BURN_MAX_SECONDS));
        }
    }
}

// Only raises the flag; the slip itself does not happen here. A zombie that is null or has no
// update info is ignored.
void cZombieEventsManager::RequestZombieSlip(cZombieInfo* zombie) {
    if (zombie != nullptr && zombie->GetUpdateInfo() != nullptr) zombie->GetUpdateInfo()->mSlipPending = true;
}

void cZombieEventsManager::UpdateHazards() {
    // The kinds that set flags go before burning: a zombie whose health burning takes to 0 would
    // be passed over by any kind applied after it.
    for (int32_t kind : HAZARD_FLAG_KINDS) ApplyHazardKind(kind);
    ApplyHazardKind(HAZARD_BURNING);
    ApplyHazardKind(HAZARD_NO_EFFECT);
}

// A zombie without a target keeps its place but does not hold up those behind it. With A, B, C
// where only B has a target, B is sent and A, C remain.
void cZombieEventsManager::UpdateAttachQueue() {
    for (int32_t i = 0; i < mNumAttachQueue; ++i) {
        cZombieInfo* zombie = mAttachQueue[i];
        cDynamicProp* target = zombie != nullptr ? GetAttachTarget(*zombie) : nullptr;
        if (target == nullptr) continue;
        SendSpawnAttachedToProp(*zombie, target);
        for (int32_t j = i + 1; j < mNumAttachQueue; ++j) mAttachQueue[j - 1] = mAttachQueue[j];
        mAttachQueue[--mNumAttachQueue] = nullptr;
        // One zombie a frame.
        return;
    }
}

void cZombieEventsManager::UpdateForcedTargets() {
    for (int32_t i = 0; i < mNumForcedTargets; ++i) {
        tForcedTarget& record = mForcedTargets[i];
        cZombieInfo* zombie = record.mZombieHandle.Get();
        if (zombie == nullptr || record.mActorReference == 0) continue;
        // Looked up only while the pointer is empty, then kept in the record until the order ends
        // or the actor is reported removed.
        if (record.mActor == nullptr) record.mActor = ResolveActor(record.mActorReference);
        if (record.mActor == nullptr) continue;
        // Selected again on each frame the record stands, including the one in which the order is
        // found done.
        zombie->SelectActorTarget(record.mActor);
        if (!IsForcedTargetDone(*record.mActor)) continue;
        // Closing the gap moves the next record into this entry, so the walk ends here rather than
        // step over it. The records behind wait for the next frame, and at most one order ends per
        // frame.
        for (int32_t j = i + 1; j < mNumForcedTargets; ++j) mForcedTargets[j - 1] = mForcedTargets[j];
        mForcedTargets[--mNumForcedTargets] = tForcedTarget();
        return;
    }
}

void cZombieEventsManager::UpdateCleanup() {
    const float now = Now();
    // While the cleanup is forbidden the stamp below is not moved, so a pass that has become due
    // runs on the first update after it is allowed again.
    if (now - mLastCleanupTime < CLEANUP_SECONDS || !IsCleanupAllowed()) return;
    // Stamped before the checks that follow, so a pass without a player or without zombies still
    // uses up the interval.
    mLastCleanupTime = now;
    cZombieManager* zombies = GetZombies();
    const cGameActor* player = GetLocalPlayer();
    if (zombies == nullptr || player == nullptr) return;
    const int32_t count = zombies->GetNumZombies();
    if (count <= 0) {
        mCleanupCursor = 0;
        return;
    }
    // The cursor is kept between passes and the number of zombies may have dropped since: a cursor
    // of 50 with 30 zombies left starts again at 0.
    if (mCleanupCursor < 0 || mCleanupCursor >= count) mCleanupCursor = 0;
    int32_t examined = 0;
    int32_t destroyed = 0;
    // Both limits are inclusive: with a limit of 10, an eleventh zombie is still examined before
    // the walk stops. The next pass goes on from the cursor, so a large level is covered in
    // pieces.
    while (examined <= CLEANUP_MAX_EXAMINED && destroyed <= CLEANUP_MAX_DESTROYED) {
        const int32_t index = mCleanupCursor;
        const cZombieInfo* zombie = zombies->GetZombieInfo(index);
        ++examined;
        // A body goes only when it is neither updating nor rendered and lies beyond the horizontal
        // distance from the local player, so none vanishes in view or close by.
        if (zombie != nullptr && zombie->IsInUse() && zombie->IsDead() && !zombie->GetUpdating() &&
            !zombie->GetRendered() &&
            HorizontalDistanceSq(zombie->GetPosition(), player->GetPosition().x, player->GetPosition().z) >
                CLEANUP_DISTANCE_SQ) {
            zombies->RequestDestroyZombie(index, 1);
            ++destroyed;
        }
        // The last zombie is examined too before the walk starts over at 0.
        if (++mCleanupCursor >= count) {
            // Ending the pass here keeps a level with fewer zombies than the limit from being
            // examined twice in one pass.
            mCleanupCursor = 0;
            return;
        }
    }
}
