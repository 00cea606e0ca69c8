// The target finder's frame: gathering, scoring, the angle and sight checks and the commit.
#include "source/common/ai/interface/playertargetfinder.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/config.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/renderview.h"

namespace {

// Heading 0 looks along +z and a quarter turn along +x. AngleTo measures with atan2(dx, dz) to
// match, so the two must change together.
COORD3 Forward(float heading) { return COORD3(std::sin(heading), 0.0f, std::cos(heading)); }

float DistanceSq(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }

// The names are hashed once when the program starts, so the per-slot checks compare integers and
// not strings.
const uint32_t QUEEN_BEE = HashName("QueenBee");
const uint32_t WINGMAN_BEE = HashName("WingmanBee");
const uint32_t SHORTCUT_TELEPORT_1 = HashName("ShortcutTeleport1");
const uint32_t SHORTCUT_TELEPORT_2 = HashName("ShortcutTeleport2");

}  // namespace

// ---- Lists ----

bool cPlayerTargetFinder::tList::Add(const tEntry& entry, const char* name) {
    // A full list refuses the entry and keeps what it has. Callers must check the answer before
    // they store the matching view, because the view index they prepared is then one past the last
    // entry.
    if (mCount >= MAX_ENTRIES) {
        if (!mRefusalLogged) dbLog("cPlayerTargetFinder: the %s list is full; further candidates are left out\n", name);
        mRefusalLogged = true;
        return false;
    }
    mEntries[mCount++] = entry;
    return true;
}

// Lowest score first, and the stable sort leaves equal scores in slot order, so a tie does not
// flip from frame to frame. Only the entries move: the view arrays stay in gathering order, which
// is why each entry carries its own mView index.
void cPlayerTargetFinder::tList::SortByScore() {
    std::stable_sort(mEntries, mEntries + mCount, [](const tEntry& a, const tEntry& b) { return a.mScore < b.mScore; });
}

// ---- Rules ----

int32_t cPlayerTargetFinder::CooldownAfter(float score, uint32_t frame) {
    // The more negative the refusing score, the longer the wait: -20 gives 10 frames, and on frame
    // 7 another 7 % 4 = 3, so 13. A NaN or infinite score takes the longest wait, which also keeps
    // a NaN out of the integer cast. The gatherers store the result in a byte, so MAX_COOLDOWN + 3
    // has to fit in one.
    const float half = std::isfinite(score) ? -0.5f * score : static_cast<float>(MAX_COOLDOWN);
    const int32_t frames = static_cast<int32_t>(std::clamp(half, 0.0f, static_cast<float>(MAX_COOLDOWN)));
    return frames + static_cast<int32_t>(frame % 4u);
}

bool cPlayerTargetFinder::ClearsCooldownOnRefusal(int32_t type) {
    return type == 7 || type == 9 || type == 10 || type == 11 || type == 23 || type == 28;
}

// Falls with the square of both score and angle, so halving either makes the value four times as
// high. A zero score or a zero angle would divide by zero. That case is reported through best with
// a value of 0, so callers must look at the flag before they compare values.
float cPlayerTargetFinder::PropChoiceValue(float score, float angle, bool* best) {
    const float denominator = score * score * angle * angle;
    *best = !(denominator > 0.0f) || !std::isfinite(denominator);
    return *best ? 0.0f : PROP_VALUE_NUMERATOR / denominator;
}

bool cPlayerTargetFinder::IsNeverAnnouncedProp(uint32_t nameHash) {
    return nameHash == QUEEN_BEE || nameHash == WINGMAN_BEE;
}

// Splits the ground plane by a line across the heading, through the midpoint of a point
// BOUND_AHEAD in front and one BOUND_BEHIND at the back. Unequal bounds therefore shift the line
// off the player by half their difference. Height is ignored, and a point on the line counts as in
// front.
bool cPlayerTargetFinder::IsInFrontOf(const COORD3& position, float heading, const COORD3& point) {
    const COORD3 forward = Forward(heading);
    const COORD3 ahead = position + forward * BOUND_AHEAD;
    const COORD3 behind = position - forward * BOUND_BEHIND;
    const COORD3 middle = (ahead + behind) * 0.5f;
    const COORD3 offset = point - middle;
    return offset.x * forward.x + offset.z * forward.z >= 0.0f;
}

float cPlayerTargetFinder::AngleTo(const COORD3& position, float heading, const COORD3& point) {
    const float dx = point.x - position.x;
    const float dz = point.z - position.z;
    // A point straight above or below has no bearing and counts as dead ahead. Without this,
    // atan2(0, 0) gives 0 and the result would be the heading itself.
    if (dx == 0.0f && dz == 0.0f) return 0.0f;
    // The difference has to be wrapped before the sign is dropped: a bearing of -3.1 against a
    // heading of 3.1 is 6.2 apart as plain numbers, but only about 0.08 on the circle.
    return std::fabs(WrapAngle(std::atan2(dx, dz) - heading));
}

// An index outside the table reads as 0, the same answer as a slot that is not waiting.
int32_t cPlayerTargetFinder::GetPropCooldown(int32_t player, int32_t slot) const {
    return player >= 0 && player < NUM_PLAYERS && slot >= 0 && slot < NUM_PROP_SLOTS ? mPropCooldowns[player][slot] : 0;
}

// The slot counts through the environment's volumes first and the scene's spawned ones after them,
// as in GetUsableVolume.
int32_t cPlayerTargetFinder::GetUsableCooldown(int32_t player, int32_t slot) const {
    return player >= 0 && player < NUM_PLAYERS && slot >= 0 && slot < NUM_USABLE_SLOTS + NUM_SCENE_USABLES
               ? mUsableCooldowns[player][slot]
                                                                                       : 0;
}

// ---- The frame ----

cPlayerTargetFinder::cPlayerTargetFinder(cScene* scene) : cInterface(OBJECT_INDEX), mScene(scene) {}

void cPlayerTargetFinder::Init() {
    for (tList& list : mLists) list.Clear();
    // A configured 0 means "not set" and leaves the member's own offset in place.
    if (gConfig.facing_angle_offset != 0.0f) mAngleOffsetDegrees = gConfig.facing_angle_offset;
}

void cPlayerTargetFinder::Update(float dt) {
    cInterface::Update(dt);
    // Cleared even when no search follows, so no entry outlives its frame. The gatherers also take
    // their view indices from the list's count, which must start at 0.
    for (tList& list : mLists) list.Clear();
    if (IsSearchAllowed()) FindTargets();
    // Steps whether or not a search ran. Cooldowns do not: they count down only inside the
    // gatherers, so they stand still while searching is blocked.
    ++mFrameCounter;
    UpdateMaterialProbe(dt);
}

void cPlayerTargetFinder::UpdateMaterialProbe(float dt) {
    // The probe is a debug drawing aid and does nothing when gFinal is set.
    if (!mProbe.mEnabled || gFinal) return;
    cDebugRender* render = GetDebugRender();
    COORD3 origin(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    if (render == nullptr || !ReadProbeOrigin(mProbe.mFromCamera, origin, forward)) return;
    mProbe.Turn(dt);
    mProbe.DrawLegend(*render);
    const float length = mProbe.RayLength();
    for (int32_t column = 0; column < cMaterialProbe::NUM_COLUMNS; ++column) {
        for (int32_t row = 0; row < cMaterialProbe::NUM_ROWS; ++row) {
            const COORD3 to = origin + mProbe.RayDirection(column, row, forward) * length;
            cRayCastHit hit;
            // Written as a negated comparison so that a NaN fraction is skipped along with a
            // negative one.
            if (!CastProbeRay(mProbe.mQuerySet, origin, to, hit) || !(hit.mFraction >= 0.0f)) continue;
            // The fraction runs along the ray, so 0.25 on a ray of length 8 marks a point 2 from
            // the origin.
            mProbe.DrawHit(*render, origin + (to - origin) * hit.mFraction, hit);
        }
    }
}

void cPlayerTargetFinder::FindTargets() {
    tPlayerView player;
    // A player without an interface slot is not searched for, and mSearchCount counts only the
    // searches that get past this point.
    if (!ReadPlayer(player) || !player.mActor || !player.mHasInterfaceSlot) return;
    ++mSearchCount;
    // Start from what the player's status holds now, so an exit that changes no target, such as
    // the kept shortcut teleport in CommitTarget, still leaves these two matching it.
    mCurrentProp = player.mCurrentProp;
    mCurrentObject = player.mCurrentObject;
    // A held target that has left the world is let go.
    if (mScriptedTarget && !IsLiveProp(mScriptedTarget)) mScriptedTarget = nullptr;
    // A scripted target overrides the whole search: nothing is gathered, no cooldown runs and the
    // sight and angle tests are not asked. It is announced only when the status does not already
    // show it alone.
    if (mScriptedTarget) {
        if (mScriptedTarget != player.mCurrentProp || player.mCurrentObject)
            Announce(player.mActor, mScriptedTarget, nullptr);
        mCurrentProp = mScriptedTarget;
        mCurrentObject = nullptr;
        return;
    }
    // The point that pickup distances and actor sight lines are measured from: the centre of the
    // player's physics proxy, or a point ahead along the heading when there is none.
    const COORD3 reach =
        player.mReachAhead ? player.mPosition + Forward(player.mHeading) * REACH_AHEAD : player.mProxyCentre;
    GatherProps(player, reach);
    GatherActors(player, reach);
    GatherUsables(player);
    // GatherUsables leaves its list unsorted, unlike the other two gatherers. This has to come
    // before bestUsable is taken, since that is simply entry 0.
    mLists[KIND_USABLE - 1].SortByScore();

    const tList& props = mLists[KIND_PROP - 1];
    const tList& usables = mLists[KIND_USABLE - 1];
    const tEntry* bestUsable = usables.mCount > 0 ? &usables.mEntries[0] : nullptr;
    const tEntry* candidate = nullptr;
    // Only the first usable is tried. If it is refused the candidate stays null, and the next in
    // the list is not considered.
    if (props.mCount == 0) {
        if (bestUsable && IsTargetAcceptable(player, *bestUsable)) candidate = bestUsable;
    } else {
        const tEntry* prop = &props.mEntries[0];
        // The second prop is taken without the same test, and a lone prop is kept even if it
        // fails, so the choice does not become empty here.
        if (props.mCount >= 2) {
            // A prop the hands cannot take gives way to the second best.
            const tPropView& first = mPropViews[prop->mView];
            if (!first.mPickupCandidate && !first.mHoldable) prop = &props.mEntries[1];
        }
        const tPropView& view = mPropViews[prop->mView];
        // Refusing the player only resets the prop's own targeted state; the choice goes on with it.
        if (!view.mTargetable && !view.mKeepsTargeted) ReleaseTargeted(view.mObject);
        // In watch mode a prop without a usable kind is dropped, which leaves the field to the
        // best usable alone.
        if (prop && player.mInWatchMode && !view.mUsableKind) prop = nullptr;
        candidate = prop;
        // While a zombie is held no usable can displace the prop. The null test on prop must stay
        // ahead of the score comparison, and IsTargetAcceptable comes last because it may cast a
        // ray.
        if (!player.mHoldingZombie && bestUsable && (!prop || bestUsable->mScore > prop->mScore) &&
            IsTargetAcceptable(player, *bestUsable))
            candidate = bestUsable;
    }
    // Called with a null candidate too, since that is how an earlier target gets withdrawn.
    CommitTarget(player, candidate);
}

void cPlayerTargetFinder::GatherProps(const tPlayerView& player, const COORD3& reach) {
    tList& list = mLists[KIND_PROP - 1];
    // The mask keeps any player index inside the table, which holds only while NUM_PLAYERS is a
    // power of two.
    uint8_t* cooldowns = mPropCooldowns[player.mPlayerIndex & (NUM_PLAYERS - 1)];
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        tPropView view;
        // ReadProp answers true for a prop that exists but may not be chosen, so mEligible has to
        // be checked separately.
        if (!ReadProp(slot, player, reach, view) || !view.mEligible || !view.mObject) continue;
        if (view.mObject == player.mHeldObject) continue;
        if (!IsWithinPickupRadius(DistanceSq(reach, view.mReference), view.mPickupRadius)) continue;
        if (!IsInFrontOf(player.mPosition, player.mHeading, view.mReference)) continue;
        if (IsNeverAnnouncedProp(view.mNameHash)) continue;
        // A count of 3 skips the prop for three searches. It runs down only when the prop has
        // passed the reach and front tests above, so turning away from a prop pauses its wait.
        if (cooldowns[slot] > 0) {
            --cooldowns[slot];
            continue;
        }
        const float score = view.mCarriesPushable && !view.mPushableUsable ? PUSHABLE_REFUSED_SCORE : view.mScore;
        // The negated test sends NaN the same way as a negative score: the prop is refused and
        // waits before it is looked at again.
        if (!(score >= 0.0f)) {
            cooldowns[slot] = static_cast<uint8_t>(CooldownAfter(score, mFrameCounter));
            continue;
        }
        // The last field is the index this entry will get if Add accepts it, and the view is
        // stored under the same number. The sort may then move the entry without losing its view.
        tEntry entry{view.mObject, score, DistanceSq(reach, view.mReference), KIND_PROP, slot, list.mCount};
        view.mScore = score;
        // The view is written only after the list took the entry. With a full list the index would
        // lie beyond the last view.
        if (list.Add(entry, "prop")) mPropViews[entry.mView] = view;
    }
    list.SortByScore();
}

bool cPlayerTargetFinder::IsActorReachable(const COORD3& reach, const tActorView& actor) const {
    const COORD3 raised = actor.mProxyCentre + COORD3(0.0f, ACTOR_RAISE, 0.0f);
    // The range is tested before the ray because it is much cheaper. The distance is taken to the
    // raised point, the same one the ray is cast to.
    if (!(DistanceSq(reach, raised) < ACTOR_SIGHT_RANGE_SQ)) return false;
    return RayReachesActor(reach, raised, actor.mObject);
}

void cPlayerTargetFinder::GatherActors(const tPlayerView& player, const COORD3& reach) {
    tList& list = mLists[KIND_ACTOR - 1];
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        tActorView view;
        if (!ReadActor(slot, player, view) || !view.mEligible || !view.mObject) continue;
        const float distanceSq = DistanceSq(view.mProxyCentre, reach);
        // Both sides are squared, which saves a root per actor. Sight is asked only for actors
        // already within reach.
        if (!(distanceSq <= ACTOR_REACH * ACTOR_REACH) || !IsActorReachable(reach, view)) continue;
        // The squared distance doubles as the score, so the nearest actor sorts first. No view is
        // stored for actors, hence the -1.
        list.Add(tEntry{view.mObject, distanceSq, distanceSq, KIND_ACTOR, slot, -1}, "actor");
    }
    list.SortByScore();
}

void cPlayerTargetFinder::GatherUsables(const tPlayerView& player) {
    tList& list = mLists[KIND_USABLE - 1];
    uint8_t* cooldowns = mUsableCooldowns[player.mPlayerIndex & (NUM_PLAYERS - 1)];
    for (int32_t slot = 0; slot < NUM_USABLE_SLOTS + NUM_SCENE_USABLES; ++slot) {
        tUsableView view;
        if (!ReadUsable(slot, player, view) || !view.mLive || !view.mInteractive || !view.mObject) continue;
        // Unlike a prop's, this wait runs down before any test of position, so it passes no matter
        // which way the player faces.
        if (cooldowns[slot] > 0) {
            --cooldowns[slot];
            continue;
        }
        if (!(view.mScore >= 0.0f)) {
            // The types listed in ClearsCooldownOnRefusal get no wait and are tested again on the
            // next search. The others wait in proportion to how negative their score was.
            cooldowns[slot] = ClearsCooldownOnRefusal(view.mType)
                                  ? 0
                                  : static_cast<uint8_t>(CooldownAfter(view.mScore, mFrameCounter));
            continue;
        }
        // The icon check is the overlays HUD's icon rule, which gives every object a frame (its own, a
        // combo card's or the default), so no object fails it.
        if (view.mNeedsSight && !IsInFrontOf(player.mPosition, player.mHeading, view.mPoint)) continue;
        tEntry entry{view.mObject, view.mScore, DistanceSq(player.mPosition, view.mPoint),
                     KIND_USABLE,  slot,        list.mCount};
        if (list.Add(entry, "usable object")) mUsableViews[entry.mView] = view;
        // The near hints and the hint display are the tutorials', which send the hint event once built.
    }
}

// The kind has to be checked as well as the range, because prop and usable views are numbered
// separately: index 0 can exist in both arrays. Anything that is not a usable gives null.
const cPlayerTargetFinder::tUsableView* cPlayerTargetFinder::UsableOf(const tEntry& entry) const {
    return entry.mKind == KIND_USABLE && entry.mView >= 0 && entry.mView < MAX_ENTRIES ? &mUsableViews[entry.mView]
                                                                                       : nullptr;
}

const cPlayerTargetFinder::tPropView* cPlayerTargetFinder::PropOf(const tEntry& entry) const {
    return entry.mKind == KIND_PROP && entry.mView >= 0 && entry.mView < MAX_ENTRIES ? &mPropViews[entry.mView]
                                                                                     : nullptr;
}

bool cPlayerTargetFinder::IsTargetAcceptable(const tPlayerView& player, const tEntry& entry) const {
    const tUsableView* view = UsableOf(entry);
    if (!view) return false;
    // A usable that needs no sight and has a non-zero type is accepted at once, whatever the angle
    // and even with a prop in hand. The tests below concern only type 0 and those that ask for
    // sight.
    if (!view->mNeedsSight && view->mType != 0) return true;
    if (player.mHoldingProp) return false;
    // The ray starts SIGHT_RAY_HEIGHT above the player's position, and only this type pays for
    // one.
    if (view->mType == TYPE_SIGHT_RAY &&
        !IsRayFree(player.mPosition + COORD3(0.0f, SIGHT_RAY_HEIGHT, 0.0f), view->mPoint))
        return false;
    // One limit applies per type: the wide one for sight-ray and level-change usables, the
    // volume's own for TYPE_OWN_ANGLE and the default for the rest. An angle equal to the limit
    // still passes.
    float limit = DEFAULT_ANGLE;
    if (view->mType == TYPE_SIGHT_RAY || view->mType == TYPE_LEVEL_CHANGE)
        limit = WIDE_ANGLE;
    else if (view->mType == TYPE_OWN_ANGLE)
        limit = view->mAngleLimit;
    return AngleTo(player.mPosition, player.mHeading, view->mPoint) <= limit;
}

void cPlayerTargetFinder::CommitTarget(const tPlayerView& player, const tEntry* candidate) {
    // An open shortcut is dropped before anything else is decided, so the rest of the method
    // treats it as if nothing had been found.
    if (candidate) {
        const tUsableView* usable = UsableOf(*candidate);
        if (usable && usable->mShortcutOpen) candidate = nullptr;
    }
    // While something is carried, a candidate takes its place only if it is a prop marked for
    // that, a level change or a shortcut that is not open. Otherwise the carried object becomes
    // the target further down.
    bool replacesCarried = false;
    if (player.mCarriedObject && candidate) {
        const tPropView* prop = PropOf(*candidate);
        const tUsableView* usable = UsableOf(*candidate);
        replacesCarried = (prop && prop->mReplacesCarried) || (usable && usable->mType == TYPE_LEVEL_CHANGE) ||
                          (usable && usable->mType == TYPE_SHORTCUT && !usable->mShortcutOpen);
    }

    // An NPC the tracker offers wins unless the candidate is nearer by more than the prop margin.
    tTrackedView tracked;
    if (!player.mInEatDrinkState && ReadTracked(player, tracked) && tracked.mActor && tracked.mWeight > 0.0f &&
        tracked.mAngle <= DEFAULT_ANGLE && (!tracked.mCanLead || tracked.mCanInteract) &&
        (!player.mCarriesActor || tracked.mFree || tracked.mAnswersQuery)) {
        const bool wins = !candidate || candidate->mScore > tracked.mWeight ||
                          (candidate->mKind == KIND_PROP && tracked.mWeight - candidate->mScore <= PROP_CLOSE_MARGIN);
        if (wins) {
            if (player.mCurrentProp || player.mCurrentObject) Announce(player.mActor, nullptr, nullptr);
            SetInteractionActor(player, tracked.mActor);
            StepTrackerBack();
            return;
        }
    }

    // The carried object is the target by default, and the scoring below is not reached.
    if (player.mCarriedObject && !replacesCarried) {
        // The shortcut teleports stay the target while something is carried.
        for (int32_t i = 0; i < mLists[KIND_USABLE - 1].mCount; ++i) {
            // Looks for the object that is already the target. A teleport is not chosen here, only
            // kept if it is still in this frame's list, and then nothing is announced.
            const tEntry& entry = mLists[KIND_USABLE - 1].mEntries[i];
            const tUsableView* usable = UsableOf(entry);
            if (entry.mObject == player.mCurrentObject && usable && usable->mType == TYPE_SHORTCUT &&
                (usable->mNameHash == SHORTCUT_TELEPORT_1 || usable->mNameHash == SHORTCUT_TELEPORT_2))
                return;
        }
        // The old object is withdrawn first, then the carried object is announced unless it is the
        // target already, so carrying on unchanged sends nothing.
        if (player.mCurrentObject) Announce(player.mActor, nullptr, nullptr);
        if (player.mCarriedObject != player.mCurrentProp) Announce(player.mActor, player.mCarriedObject, nullptr);
        mCurrentProp = player.mCarriedObject;
        mCurrentObject = nullptr;
        return;
    }

    const tList& props = mLists[KIND_PROP - 1];
    const tPropView* chosenProp = candidate ? PropOf(*candidate) : nullptr;
    // With two or more props the choice is made afresh over the whole list, so the result may
    // differ from the candidate that came in. That candidate only decides whether a prop is wanted
    // at all.
    if (chosenProp && props.mCount >= 2 && !chosenProp->mTypeRefusesChoice) {
        // The nearest and best-aligned prop: the highest value wins, a later one only when strictly
        // higher; a prop with a zero denominator is best of all and the first such one stays.
        const float offset = mAngleOffsetDegrees * DEGREES_TO_RADIANS;
        // Entry 0 has the lowest score and is the one to beat. With a score of 2 at an angle of
        // 0.5 its denominator is 4 * 0.25 = 1. A prop with a score of 3 at 0.1 has 9 * 0.01 =
        // 0.09, a value about eleven times as high, and takes over.
        const tEntry* best = &props.mEntries[0];
        bool bestInfinite = false;
        float bestValue = PropChoiceValue(
            best->mScore, AngleTo(player.mPosition, player.mHeading, mPropViews[best->mView].mReference) + offset,
            &bestInfinite);
        for (int32_t i = 1; i < props.mCount && !bestInfinite; ++i) {
            const tEntry& entry = props.mEntries[i];
            const tPropView& view = mPropViews[entry.mView];
            if (!view.mAcceptsPlayer) continue;
            bool infinite = false;
            const float value = PropChoiceValue(
                entry.mScore, AngleTo(player.mPosition, player.mHeading, view.mReference) + offset, &infinite);
            // The flag is tested first because a prop with a zero denominator reports a value of 0
            // and would lose the comparison. Once one is found the loop condition ends the search.
            if (infinite || value > bestValue) {
                best = &entry;
                bestValue = value;
                bestInfinite = infinite;
            }
        }
        candidate = best;
    }

    // At most one of the two is set, and with no candidate both are null.
    const void* prop = candidate && candidate->mKind == KIND_PROP ? candidate->mObject : nullptr;
    const void* object = candidate && candidate->mKind == KIND_USABLE ? candidate->mObject : nullptr;
    if (prop) {
        // Only a change is announced. Moving from an object to a prop takes one call, since the
        // null passed for the object withdraws it.
        if (prop != player.mCurrentProp) Announce(player.mActor, prop, nullptr);
    } else if (object) {
        if (object != player.mCurrentObject) Announce(player.mActor, nullptr, object);
    } else if (player.mCurrentProp || player.mCurrentObject) {
        Announce(player.mActor, nullptr, nullptr);
    }
    mCurrentProp = prop;
    mCurrentObject = object;
}

// ---- The game's readers ----

bool cPlayerTargetFinder::IsSearchAllowed() const {
    const cFlow* flow = cFlow::Instance();
    const GamestateMan* state = flow != nullptr ? flow->GetGameStateManager() : nullptr;
    // Without a flow or a game state manager there is nothing to be busy, and the search runs.
    return state == nullptr || !state->IsBusy(true);
}

bool cPlayerTargetFinder::ReadPlayer(tPlayerView& out) const {
    if (!mScene) return false;
    cGameActor* actor = mScene->GetPlayer(mScene->GetLocalUserPlayer());
    if (!actor || actor->IsInactive()) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    out.mActor = actor;
    out.mPlayerIndex = actor->GetPlayerIndex();
    out.mHasInterfaceSlot = cPlayerInterface::IsValidSlot(cPlayerInterface::SlotOf(actor));
    out.mPosition = actor->GetPosition();
    out.mHeading = actor->GetHeading();
    out.mProxyCentre = out.mPosition + COORD3(0.0f, REACH_AHEAD, 0.0f);
    if (const cPhysicsObject* proxy = actor->mProxy) {
        float box[6];
        // The box holds the minimum corner in 0 to 2 and the maximum in 3 to 5, so averaging each
        // pair gives the centre.
        proxy->GetAabb(box, PROXY_MARGIN);
        out.mProxyCentre = COORD3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    } else {
        // Without a proxy the point ahead stands for its centre.
        out.mReachAhead = true;
    }
    const cDynamicProp* held = status.GetHeldObject();
    out.mHeldObject = held;
    out.mHoldingProp = held != nullptr;
    out.mHoldingZombie = status.mGrappledZombie != nullptr;
    out.mInEatDrinkState = status.GetCurrentAnimState() == EAT_DRINK_STATE;
    out.mCarriesActor = status.mCarriedActor.Get() != nullptr;
    out.mCarriedObject = status.mCarriedObject;
    // FindTargets and CommitTarget decide from these two whether anything changed. They are read
    // afresh from the status each search, so a target altered there by other code is noticed.
    out.mCurrentProp = status.mUseTarget;
    out.mCurrentObject = status.mUseTargetObject;
    return true;
}

// False means there is no usable prop in the slot. True with mEligible unset means there is one
// that may not be chosen now.
bool cPlayerTargetFinder::ReadProp(int32_t slot, const tPlayerView& player, const COORD3& reach, tPropView& out) const {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    cProp* base = environment ? environment->GetPropInSlot(slot) : nullptr;
    cDynamicProp* prop = base ? static_cast<cDynamicProp*>(base->AsDynamicProp()) : nullptr;
    if (!prop || !prop->mTransform) return false;
    const cGameActor& actor = *player.mActor;
    out.mObject = prop;
    out.mEligible = prop->IsReady() && !prop->CheckFlag2(cDynamicProp::FLAG2_PENDING_DESTROY) &&
                    !prop->IsHeldOrAttached() &&
                    // While the hands are full only what is used with a held prop counts.
                    (!player.mHoldingProp || !IsPickupCandidate(prop));
    // The remaining fields keep their defaults here, so callers must not read them for an
    // ineligible prop.
    if (!out.mEligible) return true;
    // The prop's reach node when its model has one. Else its position, fitted to the player: a prop
    // not above the player is reached at the reach point's height, but never above its own top.
    if (prop->FindModelNode(REACH_NODE_TYPE, cProp::ANY_NAME) != nullptr) {
        out.mReference = prop->GetNodeWorldPosition(REACH_NODE_TYPE, cProp::ANY_NAME);
    } else {
        out.mReference = prop->mTransform->mPosition;
        const float top = out.mReference.y + prop->GetDynamicTransform()->mBoundingRadius;
        // With a reach height of 1.0, a prop at height 0 with radius 0.3 is reached at its top,
        // 0.3, while one at 0.5 with radius 0.8 is reached at 1.0. Without this, a prop on the
        // floor would count as farther off by the full height of the reach point.
        if (out.mReference.y - player.mPosition.y <= ABOVE_PLAYER) out.mReference.y = std::min(reach.y, top);
    }
    // The reach of the prop's item, measured to its surface rather than its centre.
    const cPhysicsItem* item = prop->mItemDef ? prop->mItemDef->As<cPhysicsItem>() : nullptr;
    // An interact distance of 1.0 and a bounding radius of 0.5 allow 1.5 from the reference point.
    // A prop without a physics item has its bounding radius alone. GatherProps repeats the test
    // with the same point and radius before it reads the score, so an unscored prop is dropped
    // first.
    out.mPickupRadius = (item ? item->mInteractDistance : 0.0f) + prop->GetDynamicTransform()->mBoundingRadius;
    out.mNameHash = prop->GetItemNameHash();
    // Only a prop in reach is worth its scoring.
    if (IsWithinPickupRadius((out.mReference - reach).LengthSquared(), out.mPickupRadius))
        out.mScore = prop->GetUseScore(actor, reach, out.mReference);
    out.mPickupCandidate = IsPickupCandidate(prop);
    out.mHoldable = actor.GetStatusInfo().CanPickUp(prop);
    return true;
}

// Joins two sources under one numbering: slots below NUM_USABLE_SLOTS are the environment's, and
// the first slot after them is spawned volume 0. Either source may be absent without affecting the
// other, and a slot past the spawned count gives null.
cTriggerVolumeProp* cPlayerTargetFinder::GetUsableVolume(const cEnvironmentManager* environment,
                                                         const cBattleAssetManager* battle, int32_t slot) {
    if (slot < 0) return nullptr;
    if (slot < NUM_USABLE_SLOTS) return environment ? environment->GetTriggerVolume(slot) : nullptr;
    if (battle == nullptr) return nullptr;
    const tSpawnedList& spawned = battle->GetList(cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES);
    const int32_t index = slot - NUM_USABLE_SLOTS;
    return index < spawned.mCount ? static_cast<cTriggerVolumeProp*>(spawned.mObjects[index]) : nullptr;
}

bool cPlayerTargetFinder::ReadUsable(int32_t slot, const tPlayerView& player, tUsableView& out) const {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    cTriggerVolumeProp* volume =
        GetUsableVolume(environment, mScene ? mScene->GetBattleAssetManager() : nullptr, slot);
    const cTriggerVolume* definition = volume ? volume->GetTriggerDefinition() : nullptr;
    if (!definition) return false;
    // A trigger volume with a use button is a usable object: its action type is the object's type,
    // its look-at flag asks for sight, its interaction angle is its own limit.
    out.mObject = volume;
    out.mLive = volume->IsActive();
    out.mInteractive = definition->mInteractButton;
    out.mType = definition->mActionType;
    out.mNeedsSight = definition->mLookAt;
    out.mAngleLimit = definition->mInteractionAngle;
    out.mPoint = volume->mPosition;
    out.mNameHash = definition->GetNameHash();
    // Scored only when live and interactive. GatherUsables drops the others before it looks at the
    // score.
    if (out.mLive && out.mInteractive) out.mScore = volume->GetActorDistance(player.mActor);
    return true;
}

bool cPlayerTargetFinder::ReadActor(int32_t slot, const tPlayerView& player, tActorView& out) const {
    cGameActor* actor = mScene ? mScene->GetNPC(slot) : nullptr;
    if (!actor) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    out.mObject = actor;
    // The player's own partner is left out, as are inactive and downed actors.
    out.mEligible = !actor->IsInactive() && !status.mDowned && player.mActor->GetStatusInfo().mPartner.Get() != actor;
    // The plain position stands in for the centre when the actor has no physics proxy.
    out.mProxyCentre = actor->GetPosition();
    if (const cPhysicsObject* proxy = actor->mProxy) {
        float box[6];
        proxy->GetAabb(box, PROXY_MARGIN);
        out.mProxyCentre = COORD3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    }
    return true;
}

bool cPlayerTargetFinder::ReadTracked(const tPlayerView&, tTrackedView&) const {
    // The target tracker is the missions' and survivors', which offer its candidate once built.
    return false;
}

void cPlayerTargetFinder::StepTrackerBack() {}

void cPlayerTargetFinder::SetInteractionActor(const tPlayerView& player, cGameActor* actor) {
    if (player.mActor) player.mActor->GetStatusInfo().mInteractionSurvivor = actor;
}

bool cPlayerTargetFinder::IsRayFree(const COORD3& from, const COORD3& to) const {
    cRayCastHit hit;
    // Any hit at all counts as blocked, and what was hit is not looked at.
    return !WorldRayCast(nullptr, from, to, &hit);
}

bool cPlayerTargetFinder::RayReachesActor(const COORD3& from, const COORD3& to, const void* actor) const {
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, from, to, &hit)) return true;
    const cGameActor* target = static_cast<const cGameActor*>(actor);
    // A hit still counts as reaching the actor when it is the actor's own proxy that stopped the
    // ray. The null check matters: a hit without an object would otherwise equal the missing proxy
    // of an actor that has none.
    return target && hit.mObject != nullptr && hit.mObject == target->mProxy;
}

bool cPlayerTargetFinder::ReadProbeOrigin(bool fromCamera, COORD3& origin, COORD3& forward) const {
    if (fromCamera) {
        const cGame* game = cGame::Instance();
        const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
        if (view == nullptr) return false;
        origin = view->GetCamera().mPosition;
        forward = view->GetCamera().mLook;
        return true;
    }
    const cGameActor* actor = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    if (actor == nullptr) return false;
    origin = actor->GetPosition() + COORD3(0.0f, cMaterialProbe::ORIGIN_RAISE, 0.0f);
    // From the player the rays are laid out around world +z, not the heading, so turning the
    // player does not swing them.
    forward = COORD3(0.0f, 0.0f, 1.0f);
    return true;
}

bool cPlayerTargetFinder::CastProbeRay(int32_t querySet, const COORD3& from, const COORD3& to, cRayCastHit& hit) const {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    // Sets 1 and 2 cast through the locomotion and camera filters, or with no filter if there is
    // no factory. Every other number uses the query that excludes materials.
    if (querySet == 1 || querySet == 2) {
        cPhysicsObject* filter =
            factory != nullptr ? factory->GetQueryFilter(querySet == 1 ? QUERY_LOCOMOTION : QUERY_CAMERA) : nullptr;
        return WorldRayCast(filter, from, to, &hit);
    }
    tMaterialRayQuery query;
    query.mStart = from;
    query.mEnd = to;
    return WorldRayCastExcludingMaterials(query, &hit);
}

// Compares addresses only and never reads through the pointer, so it can be asked about a prop
// that may already be gone. Pass a non-null pointer: a slot without a prop would match null.
bool cPlayerTargetFinder::IsLiveProp(const void* prop) const {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    for (int32_t slot = 0; environment && slot < NUM_PROP_SLOTS; ++slot)
        if (environment->GetPropInSlot(slot) == prop) return true;
    return false;
}

void cPlayerTargetFinder::ReleaseTargeted(const void*) {
    // The props answer neither targeting question nor keep a targeted bit yet (the props and
    // environment subsystem has not grown them): every prop may be targeted, so nothing is released.
}

// Two null targets tell the AI manager that the actor has no target any more. Without a manager
// the call does nothing.
void cPlayerTargetFinder::Announce(cGameActor* actor, const void* prop, const void* object) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    if (ai) ai->OnInteractionTargetChanged(actor, reinterpret_cast<tAIWord>(prop), reinterpret_cast<tAIWord>(object));
}
