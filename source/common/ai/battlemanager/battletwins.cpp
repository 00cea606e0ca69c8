/*
 * Runs a battle against two bosses that share phases, weapons and a set of level nodes.
 * Registration fills two boss slots and four weapon slots; OnStart and UpdateBattle then look up
 * the nodes that the position queries read. The phase, the pinned target and the latest painting
 * hits are shared state, written through setters and hit callbacks and read back through queries.
 * The host decides the outcome, and the battle is won as soon as either twin is beaten.
 */
#include "source/common/ai/battlemanager/battletwins.h"

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// The index is the boss slot, so the order must agree with SILVER_SLOT and GOLD_SLOT.
const char* const cBattleTwins::BOSS_NAMES[NUM_TWINS] = {"boss_twinsilver", "boss_twingold"};
// The order matters: OnReadyHost hands out weapons 0 and 1, and the paintings must sit together at
// the end, silver's before gold's, for OnReady and GetPaintingProp.
const char* const cBattleTwins::WEAPON_NAMES[NUM_TWIN_WEAPONS] = {"TwinsBlackKatana", "TwinsWhiteKatana",
                                                                  "TwinsBlackPainting", "TwinsWhitePainting"};

// The reset gives the node indices and hit times their -1 marks before anything can query them.
cBattleTwins::cBattleTwins(const tBattleRecord& record) : cBattleInterface(record) { ResetBattle(); }

void cBattleTwins::RegisterBosses() {
    for (int32_t i = 0; i < NUM_TWINS; ++i) RegisterBoss(BOSS_NAMES[i], i);
    // Weapons already held are skipped, so a repeated call registers only the missing ones.
    for (int32_t i = 0; i < NUM_TWIN_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) RegisterBossWeapon(WEAPON_NAMES[i], i, false, false);
}

bool cBattleTwins::CheckRegistration() {
    for (int32_t i = 0; i < NUM_TWINS; ++i)
        if (!mBosses[i].mUsed) return false;
    for (int32_t i = 0; i < NUM_TWIN_WEAPONS; ++i)
        if (GetWeapon(i) == nullptr) return false;
    return true;
}

void cBattleTwins::ResetBattle() {
    mTimer = 0.0f;
    mPhase = 0;
    mPhaseTime = 0.0f;
    mTargetPinned = false;
    mPinnedChangeTime = 0.0f;
    mLastDualTaunt = 0.0f;
    // -1 marks a node that has not been found.
    for (int32_t i = 0; i < NUM_LISTED_NODES; ++i) mNodes12x4[i] = mNodes13x7[i] = -1;
    mNode13x4 = -1;
    for (int32_t i = 0; i < NUM_TWINS; ++i) {
        // A negative time means no painting hit; GetPaintingHit tests for that before it reads the
        // actor.
        mPaintingHitTimes[i] = -1.0f;
        mPaintingHitActors[i].Clear();
    }
}

void cBattleTwins::FindNodeList(int32_t kind, int32_t type, int32_t* out, int32_t max) const {
    cLevelBossNode* nodes[NUM_LISTED_NODES] = {};
    // The request is capped to the local array's size, so a larger max cannot overrun it.
    const int32_t found = FindNodes(kind, type, nodes, max < NUM_LISTED_NODES ? max : NUM_LISTED_NODES);
    // Slots past the number found are filled with -1: a max of 4 with two nodes found gives two
    // indices, then -1, -1. No stale index survives a new search.
    for (int32_t i = 0; i < max; ++i) out[i] = i < found ? BattleNodeIndexOf(GetScene(), nodes[i]) : -1;
}

void cBattleTwins::OnStart() {
    FindNodeList(12, 4, mNodes12x4, NUM_LISTED_NODES);
    FindNodeList(13, 7, mNodes13x7, NUM_LISTED_NODES);
}

void cBattleTwins::UpdateBattle(float dt) {
    mTimer += dt;
    // An infinite or NaN step would stay in the sum for good, so it is left out of the phase time.
    if (std::isfinite(dt)) mPhaseTime += dt;
    // Searched again on each update until a node turns up; after that the index is kept until the
    // reset.
    if (mNode13x4 < 0) FindNodeList(13, 4, &mNode13x4, 1);
}

void cBattleTwins::OnReady() {
    // Starts at the first painting, so the katanas keep their own throw settings.
    for (int32_t i = WEAPON_FIRST_PAINTING; i < NUM_TWIN_WEAPONS; ++i) {
        cDynamicProp* painting = GetWeapon(i);
        if (painting == nullptr) continue;
        painting->SetThrowKind(PAINTING_THROW_KIND);
        painting->mThrowValueB = PAINTING_THROW_VALUE;
    }
}

void cBattleTwins::OnReadyHost() {
    // Slot 0 gets the black katana and slot 1 the white one, the same pairing that the debug kill
    // switches in OnHit use.
    GiveWeaponToBoss(SILVER_SLOT, 0, false);
    GiveWeaponToBoss(GOLD_SLOT, 1, false);
}

bool cBattleTwins::IsTwinBeaten(int32_t slot) const {
    if (slot < 0 || slot >= NUM_TWINS) return false;
    const tBattleBossSlot& twin = mBosses[slot];
    // An empty slot is not alive either, so the slot must be in use and have a boss kind before
    // "not alive" counts as beaten.
    return twin.mUsed && twin.mBossKind != tBattleBossSlot::KIND_NONE && !IsAlive(twin);
}

int32_t cBattleTwins::GetPlayersOutcome() {
    // A client waits for the host's result.
    if (!IsHostOrOffline()) return OUTCOME_UNDECIDED;
    // One beaten twin is enough. The base class is asked only while neither is, so its result
    // cannot override this win.
    if (IsTwinBeaten(SILVER_SLOT) || IsTwinBeaten(GOLD_SLOT)) return OUTCOME_WON;
    return cBattleInterface::GetPlayersOutcome();
}

void cBattleTwins::OnEnd() {
    if (!IsHostOrOffline()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions == nullptr) return;
    // 1 when the second score is strictly higher, else 0: scores of 3 and 5 give 1, and a tie
    // gives 0.
    const int32_t value = mPlayerScore[0] < mPlayerScore[1] ? 1 : 0;
    // Gold is tested first, so if both twins are down only the gold event goes out. If neither is,
    // as after a loss, nothing is sent.
    if (IsTwinBeaten(GOLD_SLOT))
        missions->SendEventToMissions("TwinsGoldKilled", value);
    else if (IsTwinBeaten(SILVER_SLOT))
        missions->SendEventToMissions("TwinsSilverKilled", value);
}

void cBattleTwins::OnHit(tHitInfo& hit) {
    const cGameActor* silver = GetBossActor(SILVER_SLOT);
    const cGameActor* gold = GetBossActor(GOLD_SLOT);
    // The null test matters: a missing twin is a null pointer too, and would otherwise match a hit
    // that has no attacker.
    auto isTwin = [&](const cGameActor* actor) { return actor != nullptr && (actor == silver || actor == gold); };
    // Blows between the twins, or by a twin on itself, neither count nor cause a reaction.
    if (isTwin(hit.mAttacker) && isTwin(hit.mVictim)) {
        hit.mIgnored = true;
        hit.mCausesReaction = false;
        return;
    }
    // The twins' shared test of a victim that is down and not getting up guards him from further blows.
    if (hit.mVictim != nullptr && hit.mVictim->IsActive() &&
        cNPCAIBossLogic::IsActorInAnimStateSets(hit.mVictim, false)) {
        hit.mIgnored = true;
        hit.mCausesReaction = false;
        return;
    }
    // The debug switches name the twins by their weapons' colours: black is slot 0's, white slot 1's.
    if ((gTwinsBossTuning.mDebugKillBlack && hit.mVictim != nullptr && hit.mVictim == silver) ||
        (gTwinsBossTuning.mDebugKillWhite && hit.mVictim != nullptr && hit.mVictim == gold))
        hit.mDamage = DEBUG_KILL_DAMAGE;
}

void cBattleTwins::PostUpdateBattle(float) {
    if (!IsHostOrOffline()) return;
    for (int32_t slot = 0; slot < NUM_TWINS; ++slot)
        DrawBossDebugDisplay(GetScene(), GetBossActor(slot), mBosses[slot].mBossKind);
}

void cBattleTwins::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* object, int32_t hitType,
                                      float damage, const COORD3*) {
    // Writing the damage test as a negation turns away NaN as well as zero and negative damage.
    if (attacker == nullptr || victim == nullptr || object == nullptr || !(damage > 0.0f) || hitType == HIT_TYPE_THROWN)
        return;
    constexpr uint32_t painting = HashName(PAINTING_HIT_PROP);
    // Either of the object's two names may match; it is dropped only when both differ.
    if (object->mNameHash != painting && object->GetItemNameHash() != painting) return;
    int32_t index = -1;
    if (victim == GetBossActor(SILVER_SLOT))
        index = SILVER_SLOT;
    else if (victim == GetBossActor(GOLD_SLOT))
        index = GOLD_SLOT;
    if (index < 0) return;
    // Only the latest hit on each twin is kept; a new one replaces both the time and the attacker.
    mPaintingHitTimes[index] = Now();
    mPaintingHitActors[index] = tActorHandle::Of(attacker);
}

cGameActor* cBattleTwins::GetPaintingHit(int32_t index, float* seconds) const {
    // Null for a bad index, for no hit yet, or when the attacker's handle no longer resolves.
    cGameActor* actor =
        index >= 0 && index < NUM_TWINS && mPaintingHitTimes[index] >= 0.0f ? mPaintingHitActors[index].Get() : nullptr;
    // The age is measured at the time of the call: a hit at 12.0 asked about at 15.5 gives 3.5.
    // Whenever the result is null, the caller gets NO_PAINTING_HIT_SECONDS instead.
    if (seconds != nullptr) *seconds = actor != nullptr ? Now() - mPaintingHitTimes[index] : NO_PAINTING_HIT_SECONDS;
    return actor;
}

void cBattleTwins::SetPhase(int32_t phase) {
    // Setting the current phase again is ignored so that its time keeps running; values outside 0
    // to 4 change nothing.
    if (phase < 0 || phase > 4 || phase == mPhase) return;
    mPhase = phase;
    mPhaseTime = 0.0f;
}

// In phases 0 and 4 both twins may attack, in 2 only silver, in 3 only gold, and in 1 neither.
bool cBattleTwins::IsAttackTurn(int32_t slot) const {
    if (mPhase == 0 || mPhase == 4) return true;
    return (mPhase == 2 && slot == SILVER_SLOT) || (mPhase == 3 && slot == GOLD_SLOT);
}

bool cBattleTwins::IsTargetBetween(const cGameActor* target, float range) const {
    const cGameActor* first = GetBossActor(SILVER_SLOT);
    const cGameActor* second = GetBossActor(GOLD_SLOT);
    if (target == nullptr || first == nullptr || second == nullptr) return false;
    const COORD3& at = target->GetPosition();
    const COORD3 a = at - first->GetPosition(), b = at - second->GetPosition();
    const float la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
    // The target must be farther than the range from both twins. With a range of zero or more this
    // also keeps the division below from dividing by zero.
    if (!(la > range) || !(lb > range)) return false;
    // This is the cosine of the angle at the target between the lines to the twins; below -0.9
    // means wider than about 154 degrees. With twins at x 0 and 10 and the target at 5, it is -25
    // / 25 = -1, which passes.
    return Dot(a, b) / (la * lb) < -0.9f;
}

void cBattleTwins::SetTargetPinned(bool pinned, float clock) {
    // The clock is stored only on a real change, so repeated calls with the same value do not move
    // the time of the last switch.
    if (pinned == mTargetPinned) return;
    mTargetPinned = pinned;
    mPinnedChangeTime = clock;
}

cDynamicProp* cBattleTwins::GetPaintingProp(int32_t slot) const {
    // The slot is checked before it is added to the offset, since another value would pick the
    // wrong weapon slot.
    return slot == SILVER_SLOT || slot == GOLD_SLOT ? GetWeapon(WEAPON_FIRST_PAINTING + slot) : nullptr;
}

const cBossNode* cBattleTwins::GetCentreNode() const { return BattleNodeAt(GetScene(), mNode13x4); }

bool cBattleTwins::IsInCornerZone(const COORD3& point) const {
    // Either zone will do, and one with missing nodes does not stop the other from being tested.
    for (const int32_t* zone : {mNodes12x4, mNodes13x7}) {
        const cBossNode* nodes[NUM_LISTED_NODES] = {};
        bool whole = true;
        for (int32_t i = 0; i < NUM_LISTED_NODES && whole; ++i)
            whole = (nodes[i] = BattleNodeAt(GetScene(), zone[i])) != nullptr;
        if (whole && IsPointInNodePolygon(point, nodes, NUM_LISTED_NODES)) return true;
    }
    return false;
}
