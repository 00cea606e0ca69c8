/*
 * Gives battle code its shared geometry, lookup and debug drawing routines, most of them free
 * functions that check their pointers and answer with false, 0, -1, null or the identity when
 * something is absent. Headings are radians about the y axis, with 0 facing +z, and the distance
 * and polygon tests built on them work in x and z. The scene lookups walk from the scene through
 * its managers and stop at the first null one. FindDebugPath snaps both ends with
 * FindNearestMeshPoint before it searches. The rope keeps state between calls: Update steps the
 * chain, Draw then turns its points into link matrices through PlaceRopeSegment, and GetLinkMatrix
 * reads what the last Draw stored.
 */
#include "source/common/ai/battlemanager/battleutil.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"

namespace {

const COORD3 UP(0.0f, 1.0f, 0.0f);
const float ROPE_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
// The axis the links' roll is taken from; a link along it takes the second.
const COORD3 ROLL_AXIS(0.0f, 1.0f, 0.0f);
const COORD3 SECOND_ROLL_AXIS(1.0f, 0.0f, 0.0f);
// Must outlive the calls that use it, because GetLinkMatrix hands out a reference to it for an
// index out of range.
const MATRIX44 IDENTITY;

}  // namespace

// Points opposite to where RotateByHeading takes local +x: heading 0 gives (-1, 0, 0). Sine and
// cosine are not both zero for a real angle, so the fixed +z fallback is reached only when the
// heading is NaN or infinite.
COORD3 HeadingSideVector(float heading) {
    const COORD3 side(-std::cos(heading), 0.0f, std::sin(heading));
    return side.x * side.x + side.z * side.z > 0.0f ? side : COORD3(0.0f, 0.0f, 1.0f);
}

TRANSFORM MakeTransformFromHeading(const COORD3& position, float heading) {
    return TRANSFORM(position, QUAT::FromAxisAngle(UP, heading, false));
}

// The height passes through unchanged. A quarter turn takes local +z to +x and local +x to -z.
COORD3 RotateByHeading(const COORD3& point, float heading) {
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    return COORD3(point.x * c + point.z * s, point.y, point.z * c - point.x * s);
}

// The array must hold 2 * count floats. Each crossed edge flips the result, so an odd number of
// crossings means inside.
bool IsPointInPolygonXZ(const COORD3& point, const float* vertices, int32_t count) {
    if (vertices == nullptr || count < 3) return false;
    bool inside = false;
    for (int32_t i = 0; i < count; ++i) {
        // Wraps to vertex 0 after the last one, so the caller need not repeat the first vertex to
        // close the outline.
        const int32_t j = (i + 1) % count;
        if (EdgeCrossesRayXZ(point, vertices[2 * i], vertices[2 * i + 1], vertices[2 * j], vertices[2 * j + 1]))
            inside = !inside;
    }
    return inside;
}

bool IsInReachAndFacing(const cGameActor* actor, const cGameActor* target, float reach, bool needFlag) {
    // Written as a negated comparison so that a NaN reach is refused along with zero and negative
    // ones.
    if (actor == nullptr || target == nullptr || !(reach > 0.0f)) return false;
    const COORD3 to = target->GetPosition() - actor->GetPosition();
    const float distance = std::sqrt(to.x * to.x + to.z * to.z);
    if (!(distance < reach)) return false;
    const float heading = actor->GetHeading();
    // Forward and across are the offset in the actor's own frame. At heading 0, an offset of (1,
    // 0, 1) gives an angle of 0.785 and passes the 1.047 limit, while (2, 0, 1) gives 1.107 and
    // fails.
    const float forward = std::sin(heading) * to.x + std::cos(heading) * to.z;
    const float across = std::cos(heading) * to.x - std::sin(heading) * to.z;
    // A target at the actor's own place lies in no direction: it counts as ahead.
    const float angle = distance > 0.0f ? std::atan2(std::fabs(across), forward) : 0.0f;
    if (!(angle < REACH_FACING_HALF_ANGLE)) return false;
    return !needFlag || actor->GetStatusInfo().IsAlive();
}

void SetActorFixedRenderClass(cDynamicProp* prop) {
    if (prop != nullptr) prop->mRenderClass = FIXED_RENDER_CLASS;
}

// The mark is OR-ed in, so other flags stay and a repeated call changes nothing. A successful call
// returns at least the mark's bit, so 0 means that there was no prop or no transform to mark.
uint32_t MarkPropItemFlag(cDynamicProp* prop) {
    if (prop == nullptr || prop->mTransform == nullptr) return 0;
    prop->mTransform->mFlag2 |= PROP_ITEM_BATTLE_MARK;
    return prop->mTransform->mFlag2;
}

void GetBoneMatrix(const cModel* model, MATRIX44& out, int32_t bone) {
    const cAnimationPoseBuffer* pose = model != nullptr ? model->GetPoseBuffer() : nullptr;
    const MATRIX44* matrix = pose != nullptr ? pose->GetMatrix(bone) : nullptr;
    out = matrix != nullptr ? *matrix : IDENTITY;
}

// True means the id is in the table after the call, not that it is new. The search for the id
// covers the whole table before a free entry is taken, so an id is not stored twice.
bool tSeenTable::TryAdd(int32_t id) {
    if (id == -1) return false;
    for (const tEntry& entry : mEntries)
        if (entry.mId == id) return true;
    for (tEntry& entry : mEntries) {
        if (entry.mId != -1) continue;
        entry.mId = id;
        // Set only when the entry is filled; adding the same id again keeps the first time.
        // Without a scene the time is 0.
        entry.mTime = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
        return true;
    }
    return false;
}

// Equal keys fall back to the id, so the order does not depend on how the input was arranged. Two
// equal pairs compare false both ways, as a sort requires. Keys must not be NaN, which would break
// that ordering.
bool CompareByKeyDescending(const tKeyedId& a, const tKeyedId& b) {
    if (a.mKey != b.mKey) return a.mKey > b.mKey;
    return a.mId > b.mId;
}

bool FindNearestMeshPoint(const cNavMesh& mesh, const COORD3& point, COORD3* out) {
    // Distances are compared squared, so the search starts at 64 and an edge point exactly 8.0
    // away is not accepted.
    float best = MESH_POINT_LIMIT * MESH_POINT_LIMIT;
    bool found = false;
    const int32_t count = std::min(mesh.GetNumPolyhedra(), cNavMesh::MAX_POLYHEDRA);
    for (int32_t i = 0; i < count; ++i) {
        const cNavPolyhedron* polygon = mesh.GetPolyhedron(i);
        if (polygon == nullptr || (polygon->mMask & MESH_POINT_INCLUDE_MASK) == 0 ||
            (polygon->mMask & MESH_POINT_EXCLUDE_MASK) != 0)
            continue;
        // The test uses the polygon's box in x and z and ignores height. The first box that holds
        // the point ends the search and overwrites any edge point stored earlier, returning the
        // point with its own y.
        if (point.x >= polygon->mBoxMin.x && point.x <= polygon->mBoxMax.x && point.z >= polygon->mBoxMin.z &&
            point.z <= polygon->mBoxMax.z) {
            if (out != nullptr) *out = point;
            return true;
        }
        for (int32_t k = 0; k < polygon->mNumCorners; ++k) {
            const COORD3 a = mesh.GetCorner(*polygon, k);
            const COORD3 b = mesh.GetCorner(*polygon, (k + 1) % polygon->mNumCorners);
            const COORD3 edge = b - a;
            const float length = Dot(edge, edge);
            // Projects the point onto the edge as a fraction of its length; an edge of no length
            // uses its first corner. For an edge from (0, 0, 0) to (4, 0, 0) and a point (6, 0,
            // 3), t is 24 / 16 = 1.5, clamped to 1. The nearest place is then (4, 0, 0), at
            // squared distance 13.
            float t = length > 0.0f ? Dot(point - a, edge) / length : 0.0f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const COORD3 on = a + edge * t;
            const COORD3 to = point - on;
            const float distance = Dot(to, to);
            if (distance < best) {
                best = distance;
                found = true;
                if (out != nullptr) *out = on;
            }
        }
    }
    return found;
}

int32_t FindDebugPath(cPathFinder& finder, cWorkSpace& space, const COORD3& from, const COORD3& to, tPathRecord* path) {
    if (path == nullptr) return 0;
    // Emptied before the checks below, so a failed call does not leave an earlier path in the
    // record.
    path->ClearPoints();
    const cNavMesh* mesh = finder.GetMesh();
    COORD3 start, goal;
    if (mesh == nullptr || !FindNearestMeshPoint(*mesh, from, &start) || !FindNearestMeshPoint(*mesh, to, &goal))
        return 0;
    // A plain mesh search: the display asks nothing of the agents' validators.
    tPathRequest request;
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    space.Init();
    // The recorded goal is the snapped mesh point, not the position the caller passed in.
    path->mRequestedGoal = goal;
    if (FindPathForAgent(nullptr, finder, space, start, goal, request, path) != cPathFinder::FOUND) {
        path->ClearPoints();
        return 0;
    }
    // The points lie in a ring that begins at mStart. With 20 slots, a start of 18 and 4 points,
    // the slots lifted are 18, 19, 0 and 1.
    for (int32_t i = 0; i < path->mCount; ++i)
        path->mPoints[(path->mStart + i) % tPathRecord::MAX_POINTS].y += DEBUG_PATH_LIFT;
    return path->mCount;
}

// ---- The rope ----

bool PlaceRopeSegment(const COORD3& from, const COORD3& to, float width, MATRIX44* out) {
    const COORD3 along = to - from;
    const float length = along.Length();
    if (!(length > 0.0f) || out == nullptr) return false;
    const COORD3 axis = along / length;
    // A link along the roll axis has no roll from it (its cross product vanishes): the second axis
    // gives it one.
    COORD3 side = Cross(ROLL_AXIS, axis);
    // The cross product of two unit vectors shrinks to zero as they align, and dividing by that
    // length below would fail. For a link straight up, the second axis gives side (0, 0, 1) and up
    // (1, 0, 0).
    if (!(side.Length() > 1e-6f)) side = Cross(SECOND_ROLL_AXIS, axis);
    side = side / side.Length();
    // Already of unit length, since axis and side are unit vectors at right angles.
    const COORD3 up = Cross(axis, side);
    *out = MATRIX44::FromAxes(side * width, up * width, axis * length, from);
    return true;
}

cBattleRope::cBattleRope(float length, int32_t segments) : mChain(std::make_unique<cParticleChainObject>()) {
    mChain->BuildChain(length, segments);
    const int32_t points = mChain->GetNumParticles();
    // Points are joined in a row, so 5 points make 4 links; one point or none makes no link.
    mNumLinks = points > 1 ? points - 1 : 0;
    mLinks = std::make_unique<MATRIX44[]>(mNumLinks > 0 ? mNumLinks : 1);
    if (const cAssetManager* assets = cAssetManager::Instance())
        mSegmentModelId = assets->GetSharedModelId(SEGMENT_SHARED_MODEL);
}

// Defined here because the header only forward-declares cParticleChainObject, and the unique_ptr
// needs the complete type to delete it.
cBattleRope::~cBattleRope() = default;

// Moves only the chain's points. The link matrices keep their earlier placement until the next
// Draw.
void cBattleRope::Update(float dt) { mChain->Step(dt); }

const MATRIX44& cBattleRope::GetLinkMatrix(int32_t i) const { return i >= 0 && i < mNumLinks ? mLinks[i] : IDENTITY; }

int32_t cBattleRope::Draw(bool lastSegmentToo) {
    // With no links and the last one left out this is -1, and the loop does not run.
    const int32_t links = lastSegmentToo ? mNumLinks : mNumLinks - 1;
    cDebugRender* debug = gFinal == 0 ? GetDebugRender() : nullptr;
    int32_t drawn = 0;
    for (int32_t i = 0; i < links; ++i) {
        COORD3 from, to;
        mChain->GetParticlePosition(from, i);
        mChain->GetParticlePosition(to, i + 1);
        // A skipped link keeps the matrix from an earlier draw, because PlaceRopeSegment writes
        // nothing when it fails.
        if (!PlaceRopeSegment(from, to, 1.0f, &mLinks[i])) continue;
        if (debug != nullptr) debug->DrawLineSimple(from, to, ROPE_COLOUR, 0.0f, 0);
        ++drawn;
    }
    // mHidden does not stop the links being placed or counted; it only keeps the segments marked
    // hidden.
    mSegmentsHidden = mHidden || drawn == 0;
    return drawn;
}

bool IsPropNamed(const cProp* prop, uint32_t nameHash) {
    return prop != nullptr && (prop->mNameHash == nameHash || prop->GetItemNameHash() == nameHash);
}

void SetBattleFraming(tBattleCameraParams* settings, float heading, float pitch, float distance, float height,
                      float offset) {
    if (settings == nullptr) return;
    settings->mYawOffset = heading;
    settings->mPitch = pitch;
    settings->mDistance = distance;
    settings->mTargetOffsets[0] = settings->mTargetOffsets[1] = COORD3(0.0f, height, 0.0f);
    settings->mEyeOffsets[0] = settings->mEyeOffsets[1] = COORD3(0.0f, offset, 0.0f);
}

cBroadcastManager* BattleBroadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

cDoor* FindBattleDoor(const cScene* scene, const char* name) {
    return name != nullptr ? FindBattleDoor(scene, HashName(name)) : nullptr;
}

cDoor* FindBattleDoor(const cScene* scene, uint32_t nameHash, const cDynamicProp** found) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* prop = environment != nullptr ? environment->FindPropByNameHash(nameHash, false) : nullptr;
    // Written even when the prop is null, so the caller's pointer is not left stale. It also lets
    // the caller tell a missing prop from one that is there but has no door.
    if (found != nullptr) *found = prop;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsDoor() : nullptr;
}

// The actor must not be null; unlike IsPlayer, this does not check.
int32_t CurrentState(const cGameActor* actor) { return actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER); }

bool IsPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer(); }

// Matches by address, so the argument must be the very object the list holds. The index is a
// position among all loaded boss nodes and holds only while that list is unchanged.
int32_t BattleNodeIndexOf(const cScene* scene, const void* levelNode) {
    const cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr;
    if (assets == nullptr || levelNode == nullptr) return -1;
    const tSpawnedList& nodes = assets->GetList(cBattleAssetManager::SPAWNED_BOSS_NODES);
    for (int32_t i = 0; i < nodes.mCount; ++i)
        if (nodes.mObjects[i] == levelNode) return i;
    return -1;
}

// Returns the entry's mObject, whereas BattleNodeIndexOf expects the list entry itself. The cast
// is unchecked and relies on this list holding cLevelBossNode objects.
const cBossNode* BattleNodeAt(const cScene* scene, int32_t index) {
    const cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr;
    if (assets == nullptr || index < 0) return nullptr;
    const tSpawnedList& nodes = assets->GetList(cBattleAssetManager::SPAWNED_BOSS_NODES);
    if (index >= nodes.mCount || nodes.mObjects[index] == nullptr) return nullptr;
    return static_cast<const cLevelBossNode*>(nodes.mObjects[index])->mObject;
}

bool ShowsAnimEventOnAnyController(const cGameActor* actor, uint32_t hash) {
    // The cast also yields null for a null actor, so one check covers both no actor and an actor
    // of another type.
    const auto* human = dynamic_cast<const cHumanActor*>(actor);
    if (human == nullptr) return false;
    for (int32_t controller = 0; controller < cGameActor::NUM_ANIM_CONTROLLERS; ++controller)
        if (human->HasAnimEventOnController(controller, hash)) return true;
    return false;
}

void DrawBossDebugDisplay(cScene* scene, const cGameActor* boss, int32_t kind) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cNPCAI* npcAI = ai != nullptr ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    cNPCAIBossLogic* logic = npcAI != nullptr ? npcAI->GetBossLogic(kind) : nullptr;
    // The logic is looked up by kind alone, so this comparison keeps one boss from being shown
    // with the state of another that the logic is bound to.
    if (boss == nullptr || logic == nullptr || logic->GetBoundBoss() != boss) return;
    cDebugRenderZoneDrawer drawer;
    logic->DrawBattleDebugDisplay(drawer);
}
