// The questions about two actors at once (in front, in range, interaction weight, following speed)
// and the per-frame scans of the zombies around an actor and of a survivor's calls and fear.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcaudio.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/config.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr int32_t KNOCKED_OUT_STATE = 383;
constexpr int32_t UPPER_PUSH_STATE = 857;
constexpr int32_t HUG_STATE = 676;
constexpr int32_t HUG_ACTIVITY = 21;
constexpr int32_t IGNORED_TOUCH_CLASS = 6;
// Both ends count, so classes 22 to 26 are passed over by the nearby scan entirely. Class 6 above
// only skips the touch count and the company rule; it can still bump, attack and become aware.
constexpr int32_t FIRST_IGNORED_CLASS = 22;
constexpr int32_t LAST_IGNORED_CLASS = 26;
// Classes that never count as chasers. The chaser scan leaves them out when it collects, and an
// entry found to be of such a class forces a rebuild.
constexpr int32_t UNCHASING_CLASSES[] = {13, 18};
constexpr int32_t NATURE_REACTION_STATE = 704;
constexpr int32_t COMPANY_STATE = 150;
constexpr int32_t FOLLOW_ITEM_SKELETON = 7;
constexpr int32_t NO_FOLLOW_SKELETON = 9;
constexpr int32_t NUM_PLAYERS = 4;
// While the other actor's grapple is in one of these states, GetInteractionWeight answers 0.
constexpr int32_t PUSH_OFF_STATES[] = {3, 7, 11, 17, 20, 21, 22, 26, 30, 35, 38};

// Brings an angle into -PI to PI by whole turns: 3.5 becomes about -2.78. It takes one turn per
// step, which suits the difference of two headings.
float WrapAngle(float angle) {
    while (angle > PI) angle -= 2.0f * PI;
    while (angle < -PI) angle += 2.0f * PI;
    return angle;
}

// The absolute angle between a heading and the direction of a vector on the ground.
float AngleToDirection(float heading, const COORD3& v) {
    // With atan2(x, z) a heading of 0 looks along +z and grows toward +x. The difference is
    // wrapped before fabs, so heading 3.0 against direction -3.0 gives about 0.28 and not 6.0. A
    // zero vector counts as direction 0.
    return std::fabs(WrapAngle(std::atan2(v.x, v.z) - heading));
}

// Squared and blind to height: compare it with a squared range, and test the height separately
// where floors matter.
float HorizontalSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool IsUnchasingClass(int32_t kind) {
    return std::find(std::begin(UNCHASING_CLASSES), std::end(UNCHASING_CLASSES), kind) != std::end(UNCHASING_CLASSES);
}

// Gives null for a null actor, for one that is no survivor and for one without a definition, so
// callers need a single test.
const cSurvivorItem* SurvivorOf(const cGameActor* actor) {
    if (actor == nullptr || !actor->IsSurvivorNPC()) return nullptr;
    const cNPCItem* definition = actor->GetCharacterDefinition();
    return definition != nullptr ? definition->As<cSurvivorItem>() : nullptr;
}

// Both tests must pass: health above zero and the zombie not reported dead.
bool IsLiving(const cZombieInfo& zombie) { return zombie.mHealth > 0.0f && !zombie.IsDead(); }

const tZombieTarget* CurrentTarget(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    return info != nullptr ? info->GetCurrentTarget() : nullptr;
}

// The kind is checked before the pointer, because mObject stands for an actor only under
// KIND_ACTOR.
bool Targets(const cZombieInfo& zombie, const cGameActor* actor) {
    const tZombieTarget* target = CurrentTarget(zombie);
    return target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR && target->mObject == actor;
}

// The zombie takes the actor as its current target: its entry for the actor, else a new one while the
// list has room.
void TakeAsTarget(cZombieInfo& zombie, cGameActor* actor) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info == nullptr) return;
    // Reusing the entry keeps an actor from filling several places in the list. A reused entry
    // keeps its stored distance; only a new one has it measured.
    for (int32_t i = 0; i < info->mNumTargets && i < tZombieUpdateInfo::MAX_TARGETS; ++i) {
        if (info->mTargets[i].mKind == tZombieTarget::KIND_ACTOR && info->mTargets[i].mObject == actor) {
            info->mCurrentTarget = i;
            return;
        }
    }
    // With a full list and no entry for the actor, the zombie keeps the target it has.
    if (info->mNumTargets >= tZombieUpdateInfo::MAX_TARGETS) return;
    tZombieTarget& entry = info->mTargets[info->mNumTargets];
    entry.mKind = tZombieTarget::KIND_ACTOR;
    entry.mObject = actor;
    entry.mDistanceSq = HorizontalSq(zombie.GetPosition(), actor->GetPosition());
    // The old count is the new entry's index: with 2 targets the entry goes into slot 2, slot 2
    // becomes current and the count becomes 3.
    info->mCurrentTarget = info->mNumTargets++;
}

// On a machine in a session only the owner of a zombie's body scans it; a zombie without a network
// record or owner is this machine's.
bool BodyIsOwnedHere(const cZombieInfo& zombie) {
    const tZombieDeadReckonInfo* network = zombie.GetDeadReckonInfo();
    const cScene* scene = zombie.GetScene();
    if (network == nullptr || scene == nullptr) return true;
    const int32_t owner = network->GetOwner();
    return owner == tZombieDeadReckonInfo::OWNER_NONE || owner == scene->GetLocalUserPlayer();
}

// A survivor turned zombie keeps the zombies that chase it.
bool TargetsZombifiedSurvivor(const cZombieInfo& zombie) {
    const tZombieTarget* target = CurrentTarget(zombie);
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return false;
    // The cast holds only because the kind was tested just above.
    const cGameActor* actor = static_cast<const cGameActor*>(target->mObject);
    const cNPCStatusInfo* npc = actor != nullptr && actor->IsSurvivorNPC() ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr && npc->mZombified;
}

// In a co-op session a zombie that chases a player who wants company drops that player and wanders
// off to a point 2 m away in a random direction, unless it already has a wander target.
void LetGoOfCompany(cZombieInfo& zombie, const cGameActor* actor) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info == nullptr || !Targets(zombie, actor)) return;
    // Later entries move up; the freed last one is cleared.
    const int32_t count = std::min(info->mNumTargets, tZombieUpdateInfo::MAX_TARGETS);
    // Closes the gap and keeps the order. With 3 targets and current 1, entry 2 is copied to slot
    // 1, slot 2 is cleared below and the count drops to 2.
    for (int32_t i = info->mCurrentTarget; i + 1 < count; ++i) info->mTargets[i] = info->mTargets[i + 1];
    info->mTargets[count - 1] = {tZombieTarget::KIND_NONE, nullptr, tZombieTarget::NO_DISTANCE_SQ};
    --info->mNumTargets;
    // The old index would now name the entry that moved up, or the cleared one, so no target is
    // current until one is chosen again.
    info->mCurrentTarget = -1;
    tZombieBodyPart* body = zombie.mBodyPart;
    // The target is already dropped here; a missing body part or an existing wander target only
    // skips the new wander point.
    if (body == nullptr || body->mHasWanderTarget) return;
    // Both values become floats before the division, since an integer quotient would lose the
    // fraction that picks the angle.
    const float angle = 2.0f * PI * (static_cast<float>(Rand(0)) / static_cast<float>(RandMax(0)));
    // Sine on x and cosine on z follow the heading convention of AngleToDirection. The offset is
    // level, so the point keeps the zombie's height.
    body->mWanderTarget = zombie.GetPosition() + COORD3(std::sin(angle), 0.0f, std::cos(angle)) * tNearbyZombieScan::WANDER_OFFSET;
    body->mHasWanderTarget = true;
}

// Any missing link from actor to scene to AI manager counts as not aiming.
bool WeaponAimActive(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr && ai->IsWeaponAimActive();
}

// The controllers answer transitions of their current state only, which needs a writable controller.
bool MainHasTransitionFor(const cGameActor* actor, int32_t key) {
    cAnimStateController* main =
        actor != nullptr ? const_cast<cGameActor*>(actor)->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)
                         : nullptr;
    return main != nullptr && main->HasTransitionFor(key);
}

}  // namespace

// ---- Two-actor tests ----

bool cHumanStatusInfo::IsInFrontOf(const cGameActor* other) const {
    if (other == nullptr || mActor == nullptr || mBusy != 0 || IsInAnimStateSet156()) return false;
    const COORD3 v = other->GetPosition() - mActor->GetPosition();
    // The angle is taken on the ground, while the range is the full 3D length, so height uses up
    // range. The small tolerance keeps an angle right at FRONT_ANGLE from failing by rounding; the
    // range itself is excluded.
    return AngleToDirection(mActor->GetHeading(), v) <= FRONT_ANGLE + 1e-6f && v.Length() < FRONT_RANGE;
}

// The same state tests as IsInFrontOf, but with its own range and no demand on the heading.
bool cHumanStatusInfo::IsInRange(const cGameActor* other) const {
    if (other == nullptr || mActor == nullptr || mBusy != 0 || IsInAnimStateSet156()) return false;
    return (other->GetPosition() - mActor->GetPosition()).Length() < INTERACT_RANGE;
}

// Returns the first other player in slot order who wants company. No distance is tested here, so
// the caller must do it, as IsPlayerBusyForInteraction does with IsInFrontOf.
cGameActor* cHumanStatusInfo::FindNearbyPlayerWithFlag() const {
    if (mActor == nullptr || mBusy != 0 || IsInAnimStateSet156()) return nullptr;
    cScene* scene = mActor->GetGameScene();
    for (int32_t i = 0; scene != nullptr && i < NUM_PLAYERS; ++i) {
        cGameActor* player = scene->GetPlayer(i);
        if (player != nullptr && player != mActor && player->GetStatusInfo().mWantsCompany) return player;
    }
    return nullptr;
}

bool cHumanStatusInfo::HasInteractiveHeldProp() const {
    if (mBusy != 0 || IsInAnimStateSet156()) return false;
    const cDynamicProp* prop = GetHeldProp();
    if (prop == nullptr || prop->GetPhysicsObject() == nullptr) return false;
    // The physics parts' interactive query comes with the props' physics; until then none answers yes.
    return false;
}

// The first state that holds the player ends the search with true. A null actor counts as not
// busy.
bool IsPlayerBusyForInteraction(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // Either sign of a grapple is enough: the flag or a running sequence.
    if (status.mGrappled || status.mGrapple.GetState() != ZOMBIEGRAPPLE_SEQUENCE_NONE) return true;
    const cScene* scene = actor->GetGameScene();
    if (scene != nullptr && scene->IsBlockingCinematic()) return true;
    // A running battle with a count (which also withdraws the offered use target) is answered by the
    // battles once they run; until then none holds the player.
    const cGameActor* company = status.FindNearbyPlayerWithFlag();
    if (company != nullptr && status.IsInFrontOf(company) && MainHasTransitionFor(actor, COMPANY_STATE) &&
        status.HasInteractiveHeldProp())
        return true;
    if (status.mEjectState != 0 || status.IsInAnimStateSet376(true) || status.IsInAnimState816()) return true;
    if (status.IsInAnimState870() || status.mInteractFlags[1] != 0 || status.mAttachedCannon.Get() != nullptr)
        return true;
    return status.IsInAnimStateSet33();
}

// ---- Nearby and chasing zombies ----

void cHumanStatusInfo::UpdateNearbyZombies(const cZombieManager* zombies, float elapsed) {
    // An unavailable actor keeps the results of its last scan, the touch and push times included.
    if (!IsAvailable() || mActor == nullptr) return;
    // The bump zombie and the touch count are found anew on every scan, while the two times below
    // run on from scan to scan.
    mNearby.mBumpZombie.Clear();
    mNearby.mTouchCount = 0;
    // Being knocked out stops zombies from taking the actor as a target; awareness, touches and
    // bumps are still worked out.
    const bool knockedOut = GetCurrentAnimState() == KNOCKED_OUT_STATE;
    // A remote player who wants company is left alone by the zombies near it.
    const bool coop = GetConnectedMesh() != nullptr;
    const bool companyWanted = mActor->IsPlayer() && mActor->IsRemote() && mWantsCompany;
    const COORD3 position = mActor->GetPosition();
    const int32_t count = zombies != nullptr ? zombies->GetUpdatingCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr || (zombie->mBodyType >= FIRST_IGNORED_CLASS && zombie->mBodyType <= LAST_IGNORED_CLASS) ||
            !BodyIsOwnedHere(*zombie))
            continue;
        const COORD3& at = zombie->GetPosition();
        const COORD3 offset = at - position;
        // Awareness, touch, company and bump use this 3D distance. The attack and push tests
        // further down use the ground distance instead, and the attack test checks height on its
        // own.
        const float distanceSq = offset.LengthSquared();
        const float height = std::fabs(offset.y);
        // This comes before the living test, so it reaches every zombie that got past the filters
        // above.
        if (distanceSq < tNearbyZombieScan::AWARE_RANGE_SQ) zombie->mAwareness = 2;
        if (IsLiving(*zombie) && zombie->mBodyType != IGNORED_TOUCH_CLASS) {
            if (distanceSq < tNearbyZombieScan::TOUCH_RANGE_SQ) ++mNearby.mTouchCount;
            if (coop && companyWanted && distanceSq < tNearbyZombieScan::COMPANY_RANGE * tNearbyZombieScan::COMPANY_RANGE)
                LetGoOfCompany(*zombie, mActor);
        }
        // The last match in list order wins, not the nearest one.
        if (distanceSq < tNearbyZombieScan::BUMP_RANGE_SQ && height < tNearbyZombieScan::BUMP_HEIGHT)
            mNearby.mBumpZombie = tGrappleZombieRef::Of(zombie);
        // Everything below only hands out targets, so it can be skipped as a whole. It must stay
        // after the touch and bump results, which are wanted in these cases too.
        if (gConfig.zombies_ignore_all_humans || knockedOut) continue;
        const float horizontalSq = HorizontalSq(at, position);
        // The health asked for is this actor's own: one without health is not taken as a target at
        // attack range.
        if (horizontalSq < tNearbyZombieScan::ATTACK_RANGE * tNearbyZombieScan::ATTACK_RANGE &&
            height < tNearbyZombieScan::ATTACK_HEIGHT && GetHealth() > 0.0f) {
            // A zombie after a zombified survivor keeps that target. The continue that follows
            // applies to it as well, so the push rule below can't take it away either.
            if (!TargetsZombifiedSurvivor(*zombie)) TakeAsTarget(*zombie, mActor);
            continue;
        }
        const float push = mNearby.mCrowdPushRadius;
        // Within the push radius the actor draws over only zombies that already chase another
        // actor or another zombie. One without a target stays without.
        if (push > 0.0f && horizontalSq < push * push) {
            const tZombieTarget* target = CurrentTarget(*zombie);
            if (target != nullptr && ((target->mKind == tZombieTarget::KIND_ACTOR && target->mObject != mActor) ||
                                      target->mKind == tZombieTarget::KIND_ZOMBIE))
                TakeAsTarget(*zombie, mActor);
        }
    }
    // Measures unbroken contact: it grows while at least one zombie touches and falls to zero on
    // the first scan without any.
    mNearby.mTouchTime = mNearby.mTouchCount == 0 ? 0.0f : mNearby.mTouchTime + elapsed;
    const int32_t main = GetCurrentAnimState();
    const cAnimStateController* upper = mActor->GetAnimController(0);
    // Pushing shows either in controller 0 or in one of three main states. As with touching, a
    // single scan without it restarts the time.
    const bool pushing = (upper != nullptr && upper->mCurrentState == UPPER_PUSH_STATE) || main == 650 ||
                         main == 651 || main == 726;
    mNearby.mPushTime = pushing ? mNearby.mPushTime + elapsed : 0.0f;
}

// Keeps a list of the zombies whose current target is this actor, nearest first, and gives out
// attacker ranks by distance ring. The list is reused between calls until it grows old or an entry
// no longer fits.
void cHumanStatusInfo::UpdateChasingZombies(const cZombieManager* zombies, float now) {
    if (mActor == nullptr) return;
    tChasingZombies& chasers = mChasers;
    const int32_t updating = zombies != nullptr ? zombies->GetUpdatingCount() : 0;
    // Also bounds the writes into mEntries, which are counted by mCount.
    const int32_t limit = std::min(updating, tChasingZombies::MAX_CHASERS);
    // With nobody assigned the list is rebuilt on each call, so a new chaser is noticed without
    // waiting for the interval. A negative time also forces a rebuild.
    bool rebuild = chasers.mAssigned == 0 || chasers.mLastRebuild < 0.0f ||
                   now - chasers.mLastRebuild > tChasingZombies::REBUILD_SECONDS;
    for (int32_t i = 0; i < chasers.mCount && !rebuild; ++i) {
        const cZombieInfo* zombie = chasers.mEntries[i].mZombie.Get();
        // A dead zombie forces a rebuild only if it holds a rank, because then it blocks a place
        // that a living one could take.
        rebuild = zombie == nullptr || IsUnchasingClass(zombie->mBodyType) || !Targets(*zombie, mActor) ||
                  (!IsLiving(*zombie) && zombie->mAttackerRank >= 0);
    }
    if (!rebuild) return;
    chasers.mCount = 0;
    chasers.mAssigned = 0;
    chasers.mLastRebuild = now;
    for (int32_t& zone : chasers.mZoneCounts) zone = 0;
    const COORD3 position = mActor->GetPosition();
    // Collects in the manager's order and stops at the limit; the sort comes afterwards. With more
    // chasers than places, the order of the manager's list decides who gets in, not the distance.
    for (int32_t i = 0; i < updating && chasers.mCount < limit; ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        if (zombie == nullptr || !IsLiving(*zombie) || IsUnchasingClass(zombie->mBodyType) || !Targets(*zombie, mActor))
            continue;
        tChasingZombies::tEntry& entry = chasers.mEntries[chasers.mCount++];
        entry.mZombie = tGrappleZombieRef::Of(zombie);
        entry.mDistanceSq = HorizontalSq(zombie->GetPosition(), position);
        // -1 means no zone, and it stays so for entries that get no place of their own in a ring.
        entry.mZone = -1;
    }
    // A stable sort leaves zombies at equal distance in the manager's order, so ties don't swap
    // ranks by chance.
    std::stable_sort(chasers.mEntries, chasers.mEntries + chasers.mCount,
                     [](const tChasingZombies::tEntry& a, const tChasingZombies::tEntry& b) {
                         return a.mDistanceSq < b.mDistanceSq;
                     });
    const tZombieTuningValues& tuning = gZombieTuningValues;
    int32_t allowed = 0;
    for (int32_t limitOfZone : tuning.mAllowableChasingZombies) allowed += limitOfZone;
    // The local player's themes let fewer attack him (a remote player's themes are his machine's).
    if (!mActor->IsRemote()) {
        const cScene* scene = mActor->GetGameScene();
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
        // The bonus is a fraction of the total, and the cast drops the remainder: of 8 attackers a
        // bonus of 0.25 takes 2 and leaves 6, while 0.2 gives 1.6, takes 1 and leaves 7.
        if (themes != nullptr)
            allowed -= static_cast<int32_t>(themes->GetTotalBonus180() * static_cast<float>(allowed));
    }
    // Stored without sExtraAttackers, which only stretches the loop below.
    chasers.mAttackersAllowed = allowed;
    // Entries are sorted, so the nearest are served first until the total is used up.
    for (int32_t i = 0; i < chasers.mCount && chasers.mAssigned < allowed + tChasingZombies::sExtraAttackers; ++i) {
        tChasingZombies::tEntry& entry = chasers.mEntries[i];
        cZombieInfo* zombie = entry.mZombie.Get();
        int32_t zone = -1;
        for (int32_t k = 0; k < tChasingZombies::NUM_ZONES; ++k) {
            // Ring k runs from the previous zone value to its own, both squared to match
            // mDistanceSq. If the first two values were 2 and 5, a zombie 3 away (9) would lie
            // between 4 and 25, in zone 1.
            const float inner = k == 0 ? 0.0f : tuning.mZoneValues[k - 1] * tuning.mZoneValues[k - 1];
            const float outer = tuning.mZoneValues[k] * tuning.mZoneValues[k];
            // The inner edge belongs to the ring and the outer one does not, so a zombie on a
            // border between rising zone values falls into exactly one ring.
            if (entry.mDistanceSq >= inner && entry.mDistanceSq < outer) {
                zone = k;
                break;
            }
        }
        // A place needs both a ring and room in it. A zombie beyond the last ring has zone -1 and
        // must not index the counts.
        if (zone >= 0 && chasers.mZoneCounts[zone] < tuning.mAllowableChasingZombies[zone]) {
            entry.mZone = zone;
            ++chasers.mZoneCounts[zone];
            // The rank is the index in the sorted list, not a count of assigned zombies, so ranks
            // can have gaps where an entry was passed over.
            zombie->mAttackerRank = i;
            ++chasers.mAssigned;
        } else if (zombie->mAttackerRank >= 0) {
            // A zombie that already had a rank keeps attacking even if its ring is full or it
            // stands outside the rings. It uses up the total but no ring's allowance, and its
            // entry stays without a zone.
            zombie->mAttackerRank = i;
            ++chasers.mAssigned;
        }
    }
    if (tChasingZombies::sDebug) {
        for (int32_t k = 0; k < tChasingZombies::NUM_ZONES; ++k)
            dbPrintf("Zombies chasing me in zone %d = %d\n", k, chasers.mZoneCounts[k]);
    }
}

namespace {

// A find stays while young; later only while it stands near, ahead and at the actor's height.
bool ThreatStaysValid(const tThreatFinder& threat, const cGameActor& actor, float now) {
    if (threat.mKind == tThreatFinder::KIND_NONE) return false;
    // A young find is kept without looking at its handle, so whoever uses it must still cope with
    // a zombie or actor that is gone.
    if (now - threat.mFoundTime < tThreatFinder::YOUNG_SECONDS) return true;
    COORD3 at;
    if (threat.mKind == tThreatFinder::KIND_ZOMBIE) {
        const cZombieInfo* zombie = threat.mZombie.Get();
        if (zombie == nullptr || !zombie->IsActive()) return false;
        at = zombie->GetPosition();
    } else {
        // Any kind other than a zombie is looked up through the actor handle.
        const cGameActor* other = threat.mActor.Get();
        if (other == nullptr) return false;
        at = other->GetPosition();
    }
    const COORD3 v = at - actor.GetPosition();
    // The keep range is a ground distance; the height difference is judged separately below.
    if (HorizontalSq(at, actor.GetPosition()) > tThreatFinder::KEEP_RANGE * tThreatFinder::KEEP_RANGE ||
        AngleToDirection(actor.GetHeading(), v) > tThreatFinder::NARROW_ANGLE)
        return false;
    // The ray test past that height comes with the world's ray queries; until then a threat above or
    // below is not seen.
    return std::fabs(v.y) <= tThreatFinder::KEEP_HEIGHT;
}

}  // namespace

void cHumanStatusInfo::UpdateThreat(const cZombieManager* zombies, float elapsed) {
    (void)elapsed;
    const cLevel* level = cLevel::Instance();
    // In the arena minigames, and without an actor, an earlier find is dropped and no search
    // follows.
    if (mActor == nullptr || (level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES)) {
        mThreat = tThreatFinder();
        return;
    }
    const float now = Now();
    // Holding on to a valid find spares the search and keeps the threat from jumping between
    // zombies.
    if (ThreatStaysValid(mThreat, *mActor, now)) return;
    // Cleared before the search, so a search without result leaves no old threat behind.
    mThreat = tThreatFinder();
    // The rerodipath NPCs are searched first by the auto-aim target choice's actor search once it is
    // built; until then only zombies are found.
    cZombieInfo* zombie =
        zombies != nullptr
            ? zombies->FindZombieInCone(mActor->GetPosition(), mActor->GetHeading(), tThreatFinder::NEAR_RANGE,
                                        tThreatFinder::WIDE_ANGLE, tThreatFinder::SEARCH_RANGE,
                                        tThreatFinder::NARROW_ANGLE)
            : nullptr;
    if (zombie == nullptr) return;
    mThreat.mZombie = tGrappleZombieRef::Of(zombie);
    mThreat.mKind = tThreatFinder::KIND_ZOMBIE;
    // Starts the young time. Later checks don't renew it, so once it is over the find must pass
    // the position tests on every update.
    mThreat.mFoundTime = now;
}

// The threat update runs even without a zombie manager, since it must still drop a find that went
// stale. The nearby scan has to come before the chasing scan: it changes targets, and the chasing
// scan collects by target.
void cHumanStatusInfo::UpdateZombieScans(float elapsed) {
    cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    UpdateThreat(zombies, elapsed);
    if (zombies == nullptr) return;
    UpdateNearbyZombies(zombies, elapsed);
    UpdateChasingZombies(zombies, Now());
}

// ---- NPC: interaction and following ----

bool cNPCStatusInfo::IsFollowerOf(const cGameActor* player) const {
    if (player == nullptr || mActor == nullptr || mActor->GetCharacterDefinition() == nullptr) return false;
    // Only membership in the party is tested, not whether this player is the leader. The rest of
    // the method requires that both sides have their hands free: no grapple, component,
    // attachment, carried actor or partner.
    if (mSurvivor.mPartyState == 0 || mSurvivor.mLeftParty || mGrapple.GetState() != ZOMBIEGRAPPLE_SEQUENCE_NONE ||
        mInteractionComponent != nullptr)
        return false;
    if (player->GetStatusInfo().IsInAnimStateSet22() || mAttachments.mExclusive.Get() != nullptr) return false;
    if (player->GetStatusInfo().mCarriedActor.Get() != nullptr) return false;
    return mPartner.Get() == nullptr;
}

// 0 means no interaction and the current partner gets 1. Otherwise the result is the distance
// itself, so a farther actor in range gives a larger value, and one at distance 0 reads as none.
float cNPCStatusInfo::GetInteractionWeight(const cGameActor* other, float* angleOut) const {
    if (other == nullptr || mActor == nullptr) return 0.0f;
    if (mPartner.Get() == other) return 1.0f;
    if (mSurvivor.mLeftParty || mGrapple.GetState() != ZOMBIEGRAPPLE_SEQUENCE_NONE) return 0.0f;
    const bool hugs = (mSurvivor.mActivity == HUG_ACTIVITY && mAttachments.mExclusive.Get() != nullptr) ||
                      GetCurrentAnimState() == HUG_STATE;
    if (hugs || mBusy != 0) return 0.0f;
    const cHumanStatusInfo& theirs = other->GetStatusInfo();
    if (theirs.GetCurrentAnimState() == EAT_DRINK_STATE) return 0.0f;
    const int32_t grapple = theirs.mGrapple.GetState();
    // These states of the other actor's grapple rule out an interaction, as eating or drinking
    // does above.
    if (std::find(std::begin(PUSH_OFF_STATES), std::end(PUSH_OFF_STATES), grapple) != std::end(PUSH_OFF_STATES))
        return 0.0f;
    const COORD3 v = mActor->GetPosition() - other->GetPosition();
    // Measured from the other actor's heading, so it is the other who must face this NPC; the
    // NPC's own heading plays no part.
    const float angle = AngleToDirection(other->GetHeading(), v);
    // Written only once the state tests are passed. The earlier returns, the partner's included,
    // leave the caller's value as it was.
    if (angleOut != nullptr) *angleOut = angle;
    const float distance = v.Length();
    const cNPCItem* definition = mActor->GetCharacterDefinition();
    static const uint32_t TUNDRA = HashName("srv_tundra");
    // This character has its own range and returns before the facing test, so it can be reached
    // from any side. The hash it is compared with is worked out once, on first use.
    if (definition != nullptr && definition->GetName() != nullptr && HashName(definition->GetName()) == TUNDRA)
        return distance <= TUNDRA_RANGE ? distance : 0.0f;
    if (angle > FRONT_ANGLE + 1e-6f) return 0.0f;
    // The first relation that holds sets the reach: able to interact, then party follower, then
    // anyone else.
    const float limit = CanInteractWith(other) ? INTERACT_LIMIT : IsFollowerOf(other) ? FOLLOWER_LIMIT : OTHER_LIMIT;
    return distance <= limit ? distance : 0.0f;
}

bool cNPCStatusInfo::CanFollowWithItem(const cGameActor* other) const {
    if (other == nullptr || mActor == nullptr || mActor->mSkeletonKind != FOLLOW_ITEM_SKELETON) return false;
    const cDynamicProp* held = other->GetStatusInfo().GetHeldObject();
    if (held == nullptr || held->GetPhysicsObject() == nullptr) return false;
    // The item a mission told the NPC to follow leads it; the held part's item record and the progress
    // record's rating of the item come with the props' item records.
    const cNPCItem* definition = mActor->GetSpawnCharacter();
    const cNPCPersistentInfo* record = definition != nullptr ? definition->mPersistentInfo : nullptr;
    const cBaseItem* item = held->mItemDef;
    // Every link must be there: a record with a follow item named, and a held item whose name has
    // the same hash.
    return record != nullptr && record->mFollowItemName[0] != '\0' && item != nullptr && item->GetName() != nullptr &&
           HashName(item->GetName()) == HashName(record->mFollowItemName);
}

// Tells whether the NPC's state and the object the other actor holds let that actor lead it.
// CanInteractWith builds on this.
bool cNPCStatusInfo::CanLeadActor(const cGameActor* other) const {
    if (mActor == nullptr || mActor->IsRerodipathNPC()) return false;
    const cNPCItem* definition = mActor->GetCharacterDefinition();
    if (mActor->IsSurvivorNPC() && definition != nullptr && definition->mNoLead != 0) return false;
    // The nature reaction state is accepted only while the NPC has a leader; without one it can't
    // be led out of it.
    if (mLinkedObject != nullptr || !IsInAnimStateSet37() ||
        (GetCurrentAnimState() == NATURE_REACTION_STATE && mLeader.Get() == nullptr) ||
        mAttachments.mExclusive.Get() != nullptr || mSurvivor.mActivity == HUG_ACTIVITY)
        return false;
    // This way in comes before the party test, so the right item leads even an NPC that is not in
    // the party.
    if (CanFollowWithItem(other)) return true;
    if (other == nullptr || mSurvivor.mPartyState == 0 || definition == nullptr || WeaponAimActive(mActor))
        return false;
    const cDynamicProp* held = other->GetStatusInfo().GetHeldObject();
    if (held == nullptr || held->GetPhysicsObject() == nullptr) return false;
    // The physics parts' blocking query and item records (with the item kinds and the health limit)
    // come with the props' physics; until then a held part blocks nothing and has no item record.
    return mActor->mSkeletonKind != NO_FOLLOW_SKELETON && definition->mNoFollow == 0;
}

// Two sides must agree: this NPC can be led, and the other actor's main controller has a
// transition for GIVE_OBJECT_STATE from where it is now.
bool cNPCStatusInfo::CanInteractWith(const cGameActor* other) const {
    return CanLeadActor(other) && MainHasTransitionFor(other, GIVE_OBJECT_STATE);
}

// Returns a speed, not a bare factor: the base speed raised with the distance to the leader and
// capped at FOLLOW_MAX. Without a leader only the cap applies.
float cNPCStatusInfo::GetFollowSpeedFactor(float baseSpeed) {
    // The player's progress speed-up comes with the player's progress record; until then it starts at 1.
    const float start = 1.0f;
    float result = baseSpeed;
    const cGameActor* leader = mLeader.Get();
    if (leader != nullptr && mActor != nullptr) {
        const float distance = (leader->GetPosition() - mActor->GetPosition()).Length();
        float factor = start;
        // Up to FOLLOW_NEAR the factor is the start value, from there it rises evenly, and beyond
        // FOLLOW_FAR it stays put. With a far factor of 1.5 an NPC midway between the ranges would
        // get 1.25.
        if (distance > FOLLOW_FAR)
            factor = FOLLOW_FAR_FACTOR;
        else if (distance > FOLLOW_NEAR)
            factor = start + (FOLLOW_FAR_FACTOR - start) * (distance - FOLLOW_NEAR) / (FOLLOW_FAR - FOLLOW_NEAR);
        result = factor * baseSpeed;
        if (leader->GetStatusInfo().IsInAnimStateSet298()) {
            // The step is taken per call and not per second, and mCatchUp is kept between calls.
            // Calling this more often in a frame therefore changes the NPC's speed.
            mCatchUp += distance < CATCH_UP_NEAR ? -CATCH_UP_STEP : CATCH_UP_STEP;
            mCatchUp = std::clamp(mCatchUp, CATCH_UP_MIN, CATCH_UP_MAX);
            result *= mCatchUp;
        }
    }
    return std::min(result, FOLLOW_MAX);
}

// Returns false for null or a full list, and the full list is also logged. Duplicates are not
// looked for, so an object added twice takes two places.
bool cNPCStatusInfo::AddPendingAttachment(cDynamicProp* object) {
    if (object == nullptr) return false;
    if (mPendingAttachmentCount >= MAX_PENDING_ATTACHMENTS) {
        const char* name = object->mName.GetText();
        dbPrintf("[npcstatusinfo]: failed to add %s, id = %d to pending attachment list\n", name != nullptr ? name : "",
                 object->GetInstanceId());
        return false;
    }
    mPendingAttachments[mPendingAttachmentCount++] = object;
    return true;
}

// The cheap distance test comes first and spares the line query for far actors. Without a sight
// object the answer is no.
bool cNPCStatusInfo::IsNearAndVisible(const cGameActor* other, cAILogic* sight) const {
    if (other == nullptr || mActor == nullptr) return false;
    if ((other->GetPosition() - mActor->GetPosition()).Length() > NEAR_VISIBLE_RANGE) return false;
    return sight != nullptr && sight->IsClearLineBetween(mActor->GetPosition(), other->GetPosition(), 4);
}

// Needs follower slots to exist but not one that is free; ClaimSlotNear finds that out. An actor
// without NPC status passes here, whereas ClaimSlotNear refuses it.
bool cNPCStatusInfo::IsLeadable(const cGameActor* other, cAILogic* sight) const {
    const cNPCStatusInfo* theirs = other != nullptr ? other->GetNPCStatusInfo() : nullptr;
    return mFollowerSlotCount > 0 && (theirs == nullptr || theirs->GetLeader() == nullptr) &&
           IsNearAndVisible(other, sight);
}

// The carrier's record must name this NPC and the NPC's own activity must agree, so a one-sided
// link doesn't count.
bool cNPCStatusInfo::IsCarriedAsPassenger(const cGameActor* other) const {
    if (other == nullptr || mActor == nullptr || mActor->mSkeletonKind == 7 || IsInAnimStateSet22()) return false;
    return other->GetStatusInfo().mCarriedActor.Get() == mActor && mSurvivor.mActivity == 4;
}

bool cNPCStatusInfo::CanBeTargeted() const {
    if (mSurvivor.mPartyState == 0 && !mSurvivor.mLeftParty) {
        const int32_t slot = mSurvivor.mMissionSlot;
        // Applies only outside the party and before leaving it: an NPC with a real mission slot
        // can't be targeted once its mission timer has run out.
        if (slot >= 0 && slot < tSurvivorStatus::NO_MISSION_SLOT && mSurvivor.mMissionTimer <= 0.0f)
            return false;
    }
    if (mSurvivor.mLeftParty && mSurvivor.mEventReaction == tSurvivorStatus::EVENT_REACTION_VOMIT) return false;
    return mSurvivor.mEventReaction != NO_EVENT_REACTION && (mActor == nullptr || mActor->mSkeletonKind != 7);
}

COORD3 cNPCStatusInfo::GetRandomSlotPosition(const cGameActor* excluded) const {
    const cGameActor* candidates[MAX_FOLLOWER_SLOTS] = {};
    int32_t count = 0;
    // Clamped to the array size, because the count bounds both the slots read and the candidates
    // written.
    const int32_t slots = std::clamp(mFollowerSlotCount, 0, MAX_FOLLOWER_SLOTS);
    for (int32_t i = 0; i < slots; ++i) {
        const cGameActor* actor = mFollowerSlots[i].mActor.Get();
        if (actor != nullptr && actor != excluded) candidates[count++] = actor;
    }
    // Without candidates it falls back to the NPC's own position. This also keeps the remainder
    // below from dividing by zero.
    if (count == 0) return mActor != nullptr ? mActor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    // The draw is random only when exactly one slot gave no candidate: 4 slots with 3 candidates
    // pick among 0 to 2. In other cases the first candidate is taken.
    const int32_t pick = count == slots - 1 ? static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(count)) : 0;
    return candidates[pick]->GetPosition();
}

// ---- NPC: survivor calls and fear ----

void cNPCStatusInfo::UpdateSurvivorCall(float elapsed) {
    if (mSurvivor.mPartyState != 0 || mSurvivor.mLeftParty || GetHealth() <= 0.0f) return;
    mCallTimer -= elapsed;
    // While mLevelByte is set the timer keeps falling below zero, so a call becomes due on the
    // first update after it clears.
    if (mCallTimer >= 0.0f || mLevelByte) return;
    const cSurvivorItem* survivor = SurvivorOf(mActor);
    if (survivor == nullptr) return;
    cNPCAudio& audio = cNPCAudio::Get();
    const auto call = [&](const char* range, const char* sound, bool onlyFar) {
        float minimum = 0.0f, maximum = 0.0f;
        // Without its range the survivor would call every frame: it stays silent instead.
        if (!audio.GetRange(range, minimum, maximum)) return;
        const int32_t low = static_cast<int32_t>(minimum), high = static_cast<int32_t>(maximum);
        // Both ends can come up: a range of 10 to 20 gives 10 plus a remainder of 0 to 10. If the
        // range is empty or reversed, the low end is used.
        mCallTimer = static_cast<float>(high > low ? low + static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(high - low + 1)) : low);
        const cGameActor* player = nullptr;
        if (cScene* scene = mActor->GetGameScene()) player = scene->GetPlayer(scene->GetLocalUserPlayer());
        // The timer was already restarted, so a call held back because the local player is near is
        // lost until the next wait is over.
        if (onlyFar && (player == nullptr || (player->GetPosition() - mActor->GetPosition()).Length() <= CALL_DISTANCE))
            return;
        audio.Play(mActor, sound);
    };
    if (survivor->mSubmitsSurvivorCall) call("SurvivorCallRange", "SurvivorCall", true);
    // With both flags set this second call draws its own wait, which replaces the first one's.
    if (survivor->mSubmitsSurvivorHelp) call("SurvivorHelpRange", "SurvivorHelp", false);
}

void cNPCStatusInfo::UpdateSurvivorScared(float elapsed) {
    mScaredTimer -= elapsed;
    if (mScaredTimer > 0.0f) return;
    int32_t close = 0;
    for (int32_t i = 0; i < mPerception.GetCount(); ++i) {
        // Empty entries are passed over; zombies and actors count alike if they are close enough.
        const tPerceptionCandidate* entry = mPerception.GetCandidate(i);
        if (entry != nullptr && (entry->mZombie.IsSet() || entry->mActor.IsSet()) &&
            entry->mDistanceSquared <= SCARED_RANGE_SQ)
            ++close;
    }
    // The timer is left as it is, so the count is repeated on each update until enough are close.
    // Only a played sound starts a new wait.
    if (close < SCARED_COUNT) return;
    cNPCAudio::Get().Play(mActor, "SurvivorScared");
    mScaredTimer = SCARED_SECONDS;
}

// ---- Heads, follower slots and the NPC's interaction ----

namespace {

// The square of 100. As the starting value of the nearest search it also shuts out free slots 100
// or more units away.
constexpr float FAR_SLOT_DISTANCE_SQ = 10000.0f;

// Null whenever a link on the way is missing, so callers must test the result.
cMissionManager* MissionsOf(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

}  // namespace

bool cHumanStatusInfo::GetHeadBonePosition(COORD3& out) const {
    // Until a pose has been built the bone matrices can't be used. On any false return the
    // caller's position is left untouched.
    if (mActor == nullptr || mActor->GetPoseBuildCount() == 0) return false;
    const MATRIX44* head = mActor->FindBoneMatrix(mActor->FindBoneIndex(BONE_HEAD));
    if (head == nullptr) return false;
    out = head->GetTranslation();
    return true;
}

// The bone and the actor's position lie at different heights, so each source has its own offset up
// to the head.
COORD3 cHumanStatusInfo::GetHeadPosition() const {
    if (mActor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    COORD3 head;
    if (GetHeadBonePosition(head)) return head + COORD3(0.0f, HEAD_ABOVE_BONE, 0.0f);
    return mActor->GetPosition() + COORD3(0.0f, HEAD_ABOVE_POSITION, 0.0f);
}

// NPCs add their own eye offset to the bone, in world axes and not turned with the head. Without a
// usable bone the body height stands in, or the default height for an actor that is no
// cHumanActor.
COORD3 cNPCStatusInfo::GetHeadPosition() const {
    if (mActor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    COORD3 head;
    if (GetHeadBonePosition(head)) return head + mEyeOffset;
    const cHumanActor* human = dynamic_cast<const cHumanActor*>(mActor);
    const float height = human != nullptr ? human->GetHeight() : cHumanActor::DEFAULT_HEIGHT;
    return mActor->GetPosition() + COORD3(0.0f, height, 0.0f);
}

bool cNPCStatusInfo::ClaimSlotNear(cGameActor* other, bool takeFirst, cAILogic* sight) {
    cNPCStatusInfo* theirs = other != nullptr ? other->GetNPCStatusInfo() : nullptr;
    // An actor that already has a leader is refused, so it can't hold slots with two leaders at
    // once through this method.
    if (theirs == nullptr || theirs->GetLeader() != nullptr || !IsNearAndVisible(other, sight)) return false;
    const COORD3 at = other->GetPosition();
    const int32_t slots = std::clamp(mFollowerSlotCount, 0, MAX_FOLLOWER_SLOTS);
    tFollowerSlot* chosen = nullptr;
    float nearest = FAR_SLOT_DISTANCE_SQ;
    for (int32_t i = 0; i < slots; ++i) {
        tFollowerSlot& slot = mFollowerSlots[i];
        if (slot.mActor.Get() != nullptr) continue;
        if (takeFirst) {
            // With takeFirst the slot moves to the actor. Otherwise the nearest free slot keeps
            // its place, and that place becomes the actor's follow position.
            slot.mPosition = at;
            chosen = &slot;
            break;
        }
        const float distanceSq = (slot.mPosition - at).LengthSquared();
        if (distanceSq < nearest) {
            nearest = distanceSq;
            chosen = &slot;
        }
    }
    if (chosen == nullptr) return false;
    // Both sides are linked together: the slot names the actor, and the actor names this NPC as
    // leader. A change to one must change the other, since a free slot and a free actor are each
    // judged from their own side.
    chosen->mActor = tActorHandle::Of(other);
    theirs->mLeader = tActorHandle::Of(mActor);
    theirs->mFollowPosition = chosen->mPosition;
    return true;
}

void cNPCStatusInfo::ClearInteraction() {
    // The id must go back to the mission manager before it is overwritten below.
    if (cMissionManager* missions = MissionsOf(mActor)) missions->ReleaseInteractionId(mInteractionId);
    mInteractionLink = nullptr;
    mInteractionId = -1;
    // Below anything GetInteractionWeight returns, so a cleared weight can be told from a weight
    // of 0.
    mInteractionWeight = -1.0f;
}

// Free here requires an interaction component, whereas IsFollowerOf requires that there is none.
bool cNPCStatusInfo::IsFree() const {
    return mInteractionComponent != nullptr && mBusy == 0 && mAttachments.mExclusive.Get() == nullptr;
}

// IsFree must come first: it has checked the component for null before it is read.
bool cNPCStatusInfo::QueryInteractionComponent() const { return IsFree() && mInteractionComponent->mAvailable; }

// Also true for an actor that is null or no survivor. A survivor past the timer and mission tests
// counts as blocked only if its definition isn't marked unblockable and accepts the group mode.
bool cNPCStatusInfo::IsScaredOrBlocked() const {
    if (mBlockTimer > 0.0f) return true;
    const cMissionManager* missions = MissionsOf(mActor);
    if (missions != nullptr && missions->IsBlocking(mActor)) return true;
    if (mActor == nullptr || !mActor->IsSurvivorNPC()) return true;
    const cNPCItem* definition = mActor->GetCharacterDefinition();
    return definition != nullptr && definition->mUnblockable == 0 && definition->AcceptsGroupMode(mGroupMode);
}

// ---- Scoring of a boss logic's candidates ----

void ScoreCandidate(tScoredCandidate& candidate, const tCandidateScoring& scoring, const COORD3& actorPosition,
                    float actorHeading, const COORD3& targetPosition, const COORD3& targetDirection) {
    // Falls evenly from the full weight at distance 0 to nothing at the range: distance 4 of 10
    // with weight 2 gives 1.2. A range of zero or less scores nothing and avoids the division.
    const auto closeness = [](float distance, float range, float weight) {
        return range > 0.0f ? std::max(0.0f, 1.0f - distance / range) * weight : 0.0f;
    };
    const COORD3 offset = candidate.mPosition - actorPosition;
    const float length = offset.Length();
    // A candidate right at the actor has no direction. The zero vector makes both direction terms
    // 0 and avoids dividing by its length.
    const COORD3 direction = length > 0.0f ? offset * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 heading(std::sin(actorHeading), 0.0f, std::cos(actorHeading));
    // The closeness terms don't fall below zero while their weights are positive, but the two
    // direction terms can, so a candidate behind the actor may lose score.
    candidate.mScore = closeness(length, scoring.mActorRange, scoring.mActorWeight) +
                       closeness((candidate.mPosition - targetPosition).Length(), scoring.mTargetRange,
                                 scoring.mTargetWeight) +
                       Dot(targetDirection, direction) * scoring.mAlignmentWeight +
                       Dot(heading, direction) * scoring.mFacingWeight;
}

// Sorts the best score first. The comparison is strict, as the standard sorts require, so equal
// scores count as equivalent.
bool CandidateScoresHigher(const tScoredCandidate& a, const tScoredCandidate& b) { return a.mScore > b.mScore; }
