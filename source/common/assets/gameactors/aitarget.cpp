/*
 * Answers where an AI's target is, which path it follows and how far along that path it has got,
 * whichever kind of target is held. The kind picks the reference to read, and the position and
 * path queries go through the same few getters, so a target that has despawned falls back to a
 * default answer. The direction and prediction queries read the path at its cursor, which
 * AdvanceTrack moves on. The rest decides whether a target may use an object, fills attack
 * records, tells when a zombie or actor is gone, and draws paths for debugging.
 */
#include "source/common/assets/gameactors/aitarget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/sceneobject.h"

namespace {

// The one mode value PredictPosition treats specially; any other value takes the plain path point.
constexpr int32_t PREDICT_CURVE = 2;
const COORD3 FORWARD{0.0f, 0.0f, 1.0f};

// The ring point the direction queries aim at: min(cursor, count - 1), none for an empty path.
const COORD3* AimPoint(const tPathRecord& path) {
    if (path.mCount <= 0) return nullptr;
    // A cursor that has run past the end still aims at the last point: cursor 5 of 4 points gives
    // point 3.
    return &path.GetPoint(std::min(path.mCursor, path.mCount - 1));
}

COORD3 UnitOrForward(const COORD3& v) {
    // A zero vector has no direction to normalise, so a target standing on its aim point gets
    // forward, which is already unit length.
    if (v.LengthSquared() <= 0.0f) return FORWARD;
    COORD3 out = v;
    out.Normalize();
    return out;
}

}  // namespace

tAITarget tAITarget::OfActor(cGameActor* actor) {
    tAITarget target;
    target.SetActor(actor);
    return target;
}

tAITarget tAITarget::OfZombie(cZombieInfo* zombie) {
    tAITarget target;
    target.SetZombie(zombie);
    return target;
}

tAITarget tAITarget::OfLocalPlayer(cScene* scene) {
    tAITarget target;
    target.mKind = scene != nullptr ? KIND_LOCAL_PLAYER : KIND_NONE;
    // The scene is kept, not the player's actor, so GetActor looks the player up afresh on each
    // call.
    target.mScene = scene;
    return target;
}

tAITarget tAITarget::OfObject(cSceneObject* object) {
    tAITarget target;
    target.mKind = object != nullptr ? KIND_OBJECT : KIND_NONE;
    target.mObject = object;
    return target;
}

tAITarget tAITarget::OfProp(cDynamicProp* prop) {
    tAITarget target;
    // Props share the kind of scene objects. mObject stays null here, which is what sends
    // GetPosition on to the prop.
    target.mKind = prop != nullptr ? KIND_OBJECT : KIND_NONE;
    target.mProp = tPropHandle::Of(prop);
    return target;
}

void tAITarget::SetActor(cGameActor* actor) {
    // The other references are dropped first so that only one is ever set by this call; distance,
    // direction and extra value are left as they were.
    mZombieRef.Clear();
    mObject = nullptr;
    mProp.Clear();
    mActorRef = tActorHandle::Of(actor);
    mKind = actor != nullptr ? KIND_ACTOR : KIND_NONE;
}

void tAITarget::SetZombie(cZombieInfo* zombie) {
    mActorRef.Clear();
    mObject = nullptr;
    mProp.Clear();
    mZombieRef = tGrappleZombieRef::Of(zombie);
    mKind = zombie != nullptr ? KIND_ZOMBIE : KIND_NONE;
}

cGameActor* tAITarget::GetActor() const {
    // The kind stays KIND_ACTOR after the actor despawns, so the result needs a null check even
    // when the kind matches.
    if (mKind == KIND_ACTOR) return mActorRef.Get();
    if (mKind == KIND_LOCAL_PLAYER && mScene != nullptr)
        return mScene->GetPlayer(mScene->GetLocalUserPlayer());
    return nullptr;
}

cZombieInfo* tAITarget::GetZombie() const { return mKind == KIND_ZOMBIE ? mZombieRef.Get() : nullptr; }

COORD3 tAITarget::GetPosition() const {
    switch (mKind) {
        case KIND_ACTOR:
        case KIND_LOCAL_PLAYER:
            if (const cGameActor* actor = GetActor()) return actor->GetPosition();
            break;
        case KIND_ZOMBIE:
            if (const cZombieInfo* zombie = GetZombie()) return zombie->GetPosition();
            break;
        case KIND_OBJECT:
            if (mObject != nullptr) return mObject->GetPosition();
            if (const cDynamicProp* prop = GetProp(); prop != nullptr && prop->mTransform != nullptr)
                return prop->mTransform->mPosition;
            break;
        default:
            break;
    }
    // The origin also stands for "no target"; IsValid tells that apart from a target really
    // standing there.
    return COORD3(0.0f, 0.0f, 0.0f);
}

// Hands out the owner's own path record, not a copy, so a cursor moved through it is moved for
// everyone reading that path.
tPathRecord* tAITarget::GetTrack() const {
    if (mKind == KIND_OBJECT) return cProp::GetBehaviourTrack(GetProp());
    if (mKind == KIND_ZOMBIE) {
        cZombieInfo* zombie = GetZombie();
        return zombie != nullptr && zombie->GetUpdateInfo() != nullptr ? &zombie->GetUpdateInfo()->mPathTrack : nullptr;
    }
    cGameActor* actor = GetActor();
    return actor != nullptr ? &actor->GetStatusInfo().mPath : nullptr;
}

bool tAITarget::HasTrack() const {
    const tPathRecord* path = GetTrack();
    return path != nullptr && path->mCount != 0;
}

COORD3 tAITarget::PredictPosition(int32_t mode) const {
    const tPathRecord* path = GetTrack();
    if (path == nullptr) return GetPosition();
    const int32_t cursor = path->mCursor;
    // The curve needs a neighbour on both sides of the cursor. With 5 points, cursors 1 to 3 use
    // it, 0 and 4 give the plain point, and 5 gives the target's own position.
    if (mode == PREDICT_CURVE && cursor > 0 && cursor < path->mCount - 1)
        return PathCurvePoint(path->GetPoint(cursor - 1), path->GetPoint(cursor), path->GetPoint(cursor + 1));
    if (!path->mFinished && cursor < path->mCount) return path->GetPoint(std::min(cursor, path->mCount - 1));
    return GetPosition();
}

COORD3 tAITarget::GetTrackDirectionFlat() const {
    const tPathRecord* path = GetTrack();
    const COORD3* point = path != nullptr ? AimPoint(*path) : nullptr;
    if (point == nullptr) return FORWARD;
    COORD3 v = *point - GetPosition();
    // Flattened before normalising, so the result is level and still unit length; a point straight
    // above or below gives forward.
    v.y = 0.0f;
    return UnitOrForward(v);
}

COORD3 tAITarget::GetTrackDirectionRaised() const {
    const tPathRecord* path = GetTrack();
    const COORD3* point = path != nullptr ? AimPoint(*path) : nullptr;
    if (point == nullptr) return FORWARD;
    COORD3 aim = *point;
    if (!path->mFinished && path->mCursor < path->mCount) aim.y += 1.0f;
    return UnitOrForward(aim - GetPosition());
}

// Returns true while there is still path to follow, and moves the cursor at most one point per
// call. With 4 points and cursor 2, coming within reach makes it 3 and returns true; within reach
// again, it returns false and the cursor stays at 3.
bool tAITarget::AdvanceTrack(int32_t mode, float reach) {
    (void)mode;
    tPathRecord* path = GetTrack();
    if (path == nullptr) return false;
    const COORD3 from = GetPosition();
    COORD3 p = PredictPosition(PREDICT_CURVE);
    // Height is left out, so a point on a slope or step counts as reached by its level distance
    // alone.
    const float dx = p.x - from.x, dz = p.z - from.z;
    if (std::sqrt(dx * dx + dz * dz) > reach) return true;
    if (path->mCursor >= path->mCount - 1) return false;
    ++path->mCursor;
    return true;
}

COORD3 tAITarget::GetTrackEnd() const {
    const tPathRecord* path = GetTrack();
    return path != nullptr ? path->mEnd : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 tAITarget::GetPointAhead(float distance) const {
    const tPathRecord* path = GetTrack();
    // Without points the answer is the origin, so ask HasTrack first where that matters.
    if (path == nullptr || path->mCount == 0) return COORD3(0.0f, 0.0f, 0.0f);
    return PathPointAhead(*path, path->mCursor, GetPosition(), distance);
}

float tAITarget::GetDistanceAlong(const COORD3& point) const {
    const tPathRecord* path = GetTrack();
    if (path == nullptr || path->mCount == 0) return 0.0f;
    return PathDistanceAlong(*path, path->mCursor, GetPosition(), point);
}

bool tAITarget::CanUse(const tAIUseObject& o) const {
    if (!o.mExists) return false;
    // For an item held by someone with a record, the holder's flag settles the matter for a
    // zombie; no later rule is asked.
    if (mKind == KIND_ZOMBIE && o.mHeldAsItem && o.mHolderHasRecord) return (o.mHolderFlags & HOLDER_REFUSES_ZOMBIES) == 0;
    if (mKind != KIND_ACTOR) return true;
    const cGameActor* actor = GetActor();
    if (actor == nullptr) return true;
    const bool loose = o.IsLoose();
    // A refused loose object passes on to the later rules only if its own kind is 2 and its
    // slot-15 mode is something other than -1, 0 or 1: mode 2 passes, mode 1 does not.
    if (loose && o.mSceneRefusesUse && !(o.mOwnKind == 2 && o.mSlot15Mode != -1 && o.mSlot15Mode != 0 && o.mSlot15Mode != 1))
        return false;
    if (actor->IsSurvivorNPC()) {
        if (o.mHeldAsItem && o.mHolderHasRecord) return o.mHolderAnswersSlot29 || o.mHolderKind == 18 || o.mHolderKind == 3;
        const cGameActor* holder = o.mAttachedActor;
        if (o.mAttached && holder != nullptr && holder->IsSurvivorNPC() && holder->GetNPCStatusInfo() != nullptr) {
            const cNPCStatusInfo& s = *holder->GetNPCStatusInfo();
            const bool idle = s.IsInAnimStateSet37() || s.IsInAnimStateSet652();
            // An object attached to another survivor needs that survivor in one of the two
            // animation state sets. Outside party state 0, and unless a marked path probe is
            // running, its follow state must also differ from 1.
            if (s.mSurvivor.mPartyState == 0 || (s.mPathProbeMark && gPathProbeRunning)) return idle;
            return idle && s.mFollowState != 1;
        }
    }
    const cNPCItem* definition = actor->GetCharacterDefinition();
    if (actor->IsRerodipathNPC() && definition != nullptr && definition->mBossType == BOSS_TYPE_LOOSE_ONLY) {
        if (!loose) return false;
        if (!o.mBattleRunning) return true;
        // When member 2 exists it is the only object allowed; otherwise the object's kind decides.
        if (o.mBattleHasMember2) return o.mIsBattleMember2;
        return o.mOwnKind == BATTLE_OBJECT_KIND;
    }
    return true;
}

void tAITarget::SetAttackTarget(tAttackRecord& record, const COORD3& owner) const {
    if (mKind == KIND_ACTOR) record.mActor = GetActor();
    if (mKind == KIND_ZOMBIE) record.mZombie = GetZombie();
    const bool hasObject = (mKind == KIND_ACTOR && GetActor() != nullptr) || (mKind == KIND_ZOMBIE && GetZombie() != nullptr);
    // Without a live actor or zombie the record keeps its earlier offset and distance.
    if (!hasObject) return;
    record.mOffset = GetPosition() - owner;
    record.mDistance = record.mOffset.Length();
}

bool ZombieRefIsGone(const tZombieOrActorRef& ref) {
    // A zombie reference that was set decides alone, and the actor is not looked at. With neither
    // set, nothing counts as gone.
    if (ref.mZombie.IsSet()) {
        const cZombieInfo* zombie = ref.mZombie.Get();
        return zombie == nullptr || !zombie->GetUpdating() || zombie->mHealth <= 0.0f ||
               (zombie->mFlags & cZombieInfo::FLAG_DEAD) != 0;
    }
    if (!ref.mActor.IsSet()) return false;
    const cGameActor* actor = ref.mActor.Get();
    return actor == nullptr || actor->IsInactive() || actor->GetStatusInfo().GetHealth() <= 0.0f;
}

namespace {

const float TRACK_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float NO_TRACK_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float PATH_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

void DrawPathDebug(const tPathRecord& path, float x, float y, cDebugRender& debug) {
    // Each step joins a point to the next, so 4 points draw 3 lines and a single point none; the
    // second bound stops at the record's capacity.
    for (int32_t i = 0; i + 1 < path.mCount && i + 1 < tPathRecord::MAX_POINTS; ++i)
        debug.DrawLineSimple(path.GetPoint(i), path.GetPoint(i + 1), PATH_COLOUR, 0.0f, 0);
    char text[tDebugTextRecord::TEXT_LENGTH];
    std::snprintf(text, sizeof(text), "path %d points, cursor %d%s", path.mCount, path.mCursor,
                  path.mFinished ? ", finished" : "");
    debug.DrawText(x, y, 1.0f, 1.0f, 1.0f, 1.0f, text, 0.0f, false, 1.0f);
}

void tAITarget::DrawTrackDebug(float x, float y) const {
    cDebugRender* debug = GetDebugRender();
    const tPathRecord* path = GetTrack();
    if (!gConfig.pathfinding_draw_solution || debug == nullptr || path == nullptr) return;
    // Drawn for an empty path too, since the end is stored apart from the points.
    debug->DrawLineSimple(GetPosition(), path->mEnd, path->mCount > 0 ? TRACK_COLOUR : NO_TRACK_COLOUR, 0.0f, 0);
    DrawPathDebug(*path, x, y, *debug);
}
