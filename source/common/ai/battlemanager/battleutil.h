// Small helpers several battles and boss logics share: the frame of a heading, reach and facing, the
// markers on props, a short table of recently seen ids, a sort order of candidates, the horizontal
// polygon test and the rope drawn from a point chain.
#pragma once

#include <cstdint>
#include <memory>

#include <cstring>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/core/serializeguard.h"

class cBossNode;
class cBroadcastManager;
class cDoor;
class cDynamicProp;
class cGameActor;
class cModel;
class cNavMesh;
class cParticleChainObject;
class cPathFinder;
class cProp;
class cScene;
class cWorkSpace;
struct tBattleCameraParams;
struct tPathRecord;

// One word or byte of a battle's saved record through the stream (read back into the value on a
// reading stream). Words travel little-endian, as every field of the streams does.
template <typename T>
bool SerialiseBattleField(cSerializeStream& stream, uint32_t& cursor, T& value, uint32_t flags) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 1, "fields of the record are words or bytes");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (!stream.SerializeBlock(cursor, bytes, sizeof(T), flags)) return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

// The horizontal unit vector at right angles to a heading's direction (sin h, 0, cos h).
COORD3 HeadingSideVector(float heading);
// A turn about the world's up axis by the heading, then the position.
TRANSFORM MakeTransformFromHeading(const COORD3& position, float heading);
// The point turned by the heading about the up axis: local forward (0, 0, 1) becomes the heading's
// direction.
COORD3 RotateByHeading(const COORD3& point, float heading);

// Even-odd crossing test in the horizontal plane over (x, z) pairs; an edge counts when the point's z
// lies in its [lower, upper) range.
bool IsPointInPolygonXZ(const COORD3& point, const float* vertices, int32_t count);

// The actor's facing holds the target strictly within 60 degrees and the target is nearer than the
// reach horizontally; with the flag the actor must also be alive.
constexpr float REACH_FACING_HALF_ANGLE = 1.0471976f;
bool IsInReachAndFacing(const cGameActor* actor, const cGameActor* target, float reach, bool needFlag);

// The animation event is active on any of the actor's animation controllers; false for an actor that
// is none or has no controllers.
bool ShowsAnimEventOnAnyController(const cGameActor* actor, uint32_t hash);

// The render class the per-frame render-class update leaves alone: boss weapons and battle props.
constexpr int32_t FIXED_RENDER_CLASS = 4;
void SetActorFixedRenderClass(cDynamicProp* prop);
// Sets the battle's mark (0x40) in the prop's item state flags; the flags after it.
constexpr uint32_t PROP_ITEM_BATTLE_MARK = 0x40;
uint32_t MarkPropItemFlag(cDynamicProp* prop);
// The prop is the named one by its own name's hash or its item's; false for none.
bool IsPropNamed(const cProp* prop, uint32_t nameHash);

// The bone's world matrix in the model's pose; the identity for a model without a skeleton and for a
// bone outside it.
void GetBoneMatrix(const cModel* model, MATRIX44& out, int32_t bone);

// Eight ids remembered with the scene time they were first added.
struct tSeenTable {
    static constexpr int32_t NUM_ENTRIES = 8;
    struct tEntry {
        int32_t mId = -1;
        float mTime = 0.0f;
    };
    explicit tSeenTable(const cScene* scene = nullptr) : mScene(scene) {}
    // -1 is never seen; an id present already is; a new id takes the first free entry. A full table
    // takes nothing.
    bool TryAdd(int32_t id);
    tEntry mEntries[NUM_ENTRIES];
    const cScene* mScene;
};

// A candidate of a sorted list: larger keys first, then larger ids.
struct tKeyedId {
    int32_t mId = 0;
    float mKey = 0.0f;
};
bool CompareByKeyDescending(const tKeyedId& a, const tKeyedId& b);

// The nearest point of the mesh's walkable polygons (a mask bit of 255 and not 128) within 8.0: the
// point itself when it lies within a polygon's bounds, else the nearest point of the nearest edge. At
// most the mesh's 1900 polygons are candidates. False when none lies within the limit.
constexpr uint8_t MESH_POINT_INCLUDE_MASK = 255;
constexpr uint8_t MESH_POINT_EXCLUDE_MASK = 128;
constexpr float MESH_POINT_LIMIT = 8.0f;
bool FindNearestMeshPoint(const cNavMesh& mesh, const COORD3& point, COORD3* out);

// The path display's path: a search over the finder's mesh from the mesh point nearest `from` to the
// one nearest `to`, its plan (at most the record's 20 points) lifted by 0.03048 so that it shows above
// the ground. The points kept; 0, with the record emptied, when an end lies off the mesh or no path
// joins them.
constexpr float DEBUG_PATH_LIFT = 0.03048f;
int32_t FindDebugPath(cPathFinder& finder, cWorkSpace& space, const COORD3& from, const COORD3& to, tPathRecord* path);

// The placement of one rope segment from `from` to `to`: its axis along the link and scaled to its
// length, rolled from a fixed axis, its other two axes `width` long. False, with nothing written, for a
// link of no length.
bool PlaceRopeSegment(const COORD3& from, const COORD3& to, float width, MATRIX44* out);

// A rope of a point chain drawn as a row of segments, one per link, 0.6 apart.
class cBattleRope {
public:
    static constexpr float SEGMENT_SPACING = 0.6f;
    // The links are drawn with the shared model of this index.
    static constexpr int32_t SEGMENT_SHARED_MODEL = 6;
    cBattleRope(float length, int32_t segments);
    ~cBattleRope();
    cBattleRope(const cBattleRope&) = delete;
    cBattleRope& operator=(const cBattleRope&) = delete;

    void Update(float dt);
    // Places each link's segment along the link, rolled from a fixed axis and scaled to its length; the
    // last link only when asked. A link of no length is not drawn. Returns the links drawn.
    int32_t Draw(bool lastSegmentToo);
    cParticleChainObject& GetChain() { return *mChain; }
    int32_t GetNumLinks() const { return mNumLinks; }
    // The placement of link i at the last draw.
    const MATRIX44& GetLinkMatrix(int32_t i) const;

    bool mHidden = false;
    // The shared segment model's id (-1 without the asset manager); the links' instances stay hidden
    // until a battle draws the rope.
    int32_t mSegmentModelId = -1;
    bool mSegmentsHidden = true;

private:
    std::unique_ptr<cParticleChainObject> mChain;
    int32_t mNumLinks = 0;
    std::unique_ptr<MATRIX44[]> mLinks;
};

// A timer of elapsed and limit seconds, expired once the elapsed time reaches the limit; a restart with
// a limit starts it over.
struct tIntervalTimer {
    float mElapsed = 0.0f;
    float mLimit = 0.0f;
    void Advance(float dt) { mElapsed += dt; }
    bool Expired() const { return mElapsed >= mLimit; }
    void Restart(float limit) {
        mElapsed = 0.0f;
        mLimit = limit;
    }
};

// A battle's framing of its camera: heading and pitch (radians), distance, the height of the two points
// it frames and of the two offsets it looks from; nothing for no record.
void SetBattleFraming(tBattleCameraParams* settings, float heading, float pitch, float distance, float height,
                      float offset);

// The scene's broadcast manager, null without a scene or an AI manager.
cBroadcastManager* BattleBroadcasts(cScene* scene);
// The door of the named prop in the scene, null when the prop is missing or has no door part; by the
// name's hash, the prop found written to `prop` when asked.
cDoor* FindBattleDoor(const cScene* scene, const char* name);
cDoor* FindBattleDoor(const cScene* scene, uint32_t nameHash, const cDynamicProp** prop = nullptr);
// The battles' notifications carry actors as words; the actor's state on its main animation controller.
inline cGameActor* ActorOf(tAIWord word) { return reinterpret_cast<cGameActor*>(word); }
int32_t CurrentState(const cGameActor* actor);
bool IsPlayer(const cGameActor* actor);
// A boss node's index in the scene's loaded boss node list and back; -1 and null for none.
int32_t BattleNodeIndexOf(const cScene* scene, const void* levelNode);
const cBossNode* BattleNodeAt(const cScene* scene, int32_t index);
// A battle's debug display of one of its bosses: the boss logic of the kind, when bound to that boss,
// draws the base's pass and then its own through the debug renderer. Callers run it on the host or
// offline.
void DrawBossDebugDisplay(cScene* scene, const cGameActor* boss, int32_t kind);
