// Trigger volumes: what they contain, how far inside an actor stands, and the actions they run.
#include "source/common/ai/environmentmanager/triggervolumeprop.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The pawn shop's dialogue doors: each volume's message and the volume it opens in its place.
struct tPawnshopSwitch {
    // Compared with the definition's action type in RunAction.
    int32_t mType;
    const char* mMessage;
    const char* mNextVolume;
};
constexpr const char* PAWNSHOP_ENTER = "MissionEnterPawnshopDialogue";
constexpr const char* PAWNSHOP_EXIT = "MissionExitPawnshopDialogue";
// The volumes work in pairs: using type 40 closes it and opens PawnshopNorthExit, whose
// counterpart entry opens PawnshopNorthEnter again, so the enter and exit messages alternate.
constexpr tPawnshopSwitch PAWNSHOP_SWITCHES[] = {
    {40, PAWNSHOP_ENTER, "PawnshopNorthExit"},      {41, PAWNSHOP_EXIT, "PawnshopNorthEnter"},
    {42, PAWNSHOP_ENTER, "PawnshopSouthExit"},      {43, PAWNSHOP_EXIT, "PawnshopSouthEnter"},
    {44, PAWNSHOP_ENTER, "PawnshopCrownExit"},      {45, PAWNSHOP_EXIT, "PawnshopCrownEnter"},
    {46, PAWNSHOP_ENTER, "PawnshopCrestfieldExit"}, {47, PAWNSHOP_EXIT, "PawnshopCrestfieldEnter"},
};

// The pawn shop's looters: the NPC's name and the spawn point it comes from.
struct tLooterSpawn {
    int32_t mType;
    const char* mName;
    const char* mSpawnPoint;
};
// The name doubles as the key for the NPCExists test in SpawnLooter, so a looter who is still
// there is not spawned a second time.
constexpr tLooterSpawn LOOTER_SPAWNS[] = {
    {48, "pawnshop_looter_north", "ps_north_looter_spawn"},
    {49, "pawnshop_looter_south", "ps_south_looter_spawn"},
    {50, "pawnshop_looter_crown", "ps_crown_looter_spawn"},
    {51, "pawnshop_looter_crestfield", "ps_crestfield_looter_spawn"},
};

// The cap SpawnLooter tests before it spawns: with 9 NPCs one more may come, with 10 none.
constexpr int32_t MAX_NPCS = 10;
constexpr int32_t NPC_KIND_LOOTER = 14;
constexpr int32_t SPAWN_PROP_KIND_WEAPON = 2;
constexpr uint32_t RANDOM_ZOMBIE_FLAGS = 0x40;
// SpawnByName applies each spawn offset twice, towards -x and upwards, so the new object appears
// beside and above the actor and not inside it.
constexpr float ZOMBIE_SPAWN_OFFSET = 3.048037f;
constexpr float WEAPON_SPAWN_OFFSET = 1.5240185f;
constexpr float BALL_BOOST_SCALE = 100.0f;
constexpr float BUMPER_SCALE = 10.0f;
constexpr int32_t ANIM_FACE_VOLUME = 385;
constexpr int32_t AV_EVENT_VOLUME = 24;
constexpr int32_t AV_EVENT_VOLUME_2 = 152;
constexpr int32_t AV_EVENT_USE_REFUSED = 8;

// On a match outRest points into text itself, so it lives only as long as text does; on a mismatch
// it is left untouched.
bool StartsWith(const char* text, const char* prefix, const char*& outRest) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    outRest = text + length;
    return true;
}

// The closest point of the segment from start to end to the point; a segment shorter than 1e-20
// is its start.
COORD3 ClosestPointOnSegment(const COORD3& start, const COORD3& end, const COORD3& point) {
    const COORD3 along = end - start;
    const float lengthSq = along.LengthSquared();
    // An actor that did not move gives a segment of no length, and the division below would be by
    // zero.
    if (lengthSq < 1e-20f) return start;
    float t = Dot(point - start, along) / lengthSq;
    // Keeps the result between the ends. For a segment from x 0 to x 4 and a point at x 6, t is 24
    // / 16 = 1.5, is cut to 1 and gives the end.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return start + along * t;
}

// The barycentric weights of the point in the triangle on the horizontal plane (x, z); false for a
// triangle with no area.
bool HorizontalWeights(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p, float& outU, float& outV) {
    const float bx = b.x - a.x, bz = b.z - a.z;
    const float cx = c.x - a.x, cz = c.z - a.z;
    const float px = p.x - a.x, pz = p.z - a.z;
    // Twice the signed area on the plane. Its sign depends on the winding of the corners, but both
    // weights are divided by it, so either winding gives the same weights.
    const float determinant = bx * cz - cx * bz;
    if (determinant == 0.0f) return false;
    outU = (px * cz - cx * pz) / determinant;
    outV = (bx * pz - px * bz) / determinant;
    return true;
}

// Points on the edges count as inside here, which is why a point on the diagonal of a quad is
// found in both of its triangles.
bool InsideClosedTriangle(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p) {
    float u = 0.0f, v = 0.0f;
    if (!HorizontalWeights(a, b, c, p, u, v)) return false;
    const float w = 1.0f - u - v;
    return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && w >= 0.0f && w <= 1.0f;
}

// Points on the edges count as outside here, so a point on the diagonal of a quad is in neither of
// its triangles.
bool InsideOpenTriangle(const COORD3& a, const COORD3& b, const COORD3& c, const COORD3& p) {
    float u = 0.0f, v = 0.0f;
    if (!HorizontalWeights(a, b, c, p, u, v)) return false;
    return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

// The band a quad triangle covers: from its lowest corner up to its highest plus the height, or for
// a height of zero or below, from its lowest corner plus the height up to its highest.
bool InsideBand(const COORD3& a, const COORD3& b, const COORD3& c, float height, float y) {
    // With corners at 1, 2 and 3, a height of 2 covers 1 to 5 and a height of -2 covers -1 to 3.
    // Both ends are included.
    const float low = std::fmin(a.y, std::fmin(b.y, c.y));
    const float high = std::fmax(a.y, std::fmax(b.y, c.y));
    if (height > 0.0f) return y >= low && y <= high + height;
    return y <= high && y >= low + height;
}

float HorizontalDistance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float HeadingTowards(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

bool IsBallVolume(int32_t type) {
    return type == cTriggerVolumeProp::ACTION_BALL_BOOST || type == cTriggerVolumeProp::ACTION_BALL ||
           type == cTriggerVolumeProp::ACTION_BUMPER;
}

constexpr const char* DEBUG_MESH_NAME = "cTriggerVolumeProp::Init()";

// One mesh shared by all volumes. Being a function-local static, it is constructed at the first
// call, whichever function makes it.
tMarkerSphere& DebugMesh() {
    static tMarkerSphere mesh;
    return mesh;
}

cTriggerVolumeServices gDefaultTriggerVolumeServices;
// Not null at any time: SetTriggerVolumeServices puts the default object back when it is given
// null, so GetTriggerVolumeServices can dereference it untested. An object installed there is not
// owned and must outlive its use, including by the volumes' destructors.
cTriggerVolumeServices* gTriggerVolumeServices = &gDefaultTriggerVolumeServices;

}  // namespace

// ---- Default services ----

namespace {

// Null when the volume has no scene or the scene has no AI manager, so callers test the result
// before they send anything.
cBroadcastManager* GetBroadcasts(const cTriggerVolumeProp& volume) {
    cAIManager* ai = volume.mScene != nullptr ? volume.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

cZombieAttractionList* GetAttractionList(const cTriggerVolumeProp& volume) {
    return GetZombieAttractionList(volume.mScene);
}

}  // namespace

// The default knows no earlier position and returns the current one twice. GetActorDistance then
// tests a single point instead of the path moved; services that track motion override this.
void cTriggerVolumeServices::GetActorMotion(const cGameActor* actor, COORD3& outPrevious, COORD3& outCurrent) {
    outCurrent = actor != nullptr ? actor->GetPosition() : COORD3();
    outPrevious = outCurrent;
}

float cTriggerVolumeServices::GetActorHeight(const cGameActor* actor) {
    return actor != nullptr ? actor->GetCapsuleHeight() : 0.0f;
}

bool cTriggerVolumeServices::IsActorLocal(const cGameActor* actor) { return actor != nullptr && !actor->IsRemote(); }

bool cTriggerVolumeServices::IsPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer(); }

void cTriggerVolumeServices::Broadcast(cTriggerVolumeProp& volume, cBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = GetBroadcasts(volume)) broadcasts->Broadcast(event, "triggervolume", __LINE__);
}

void cTriggerVolumeServices::SendSaveNegotiation(cTriggerVolumeProp& volume, int32_t player) {
    cNegotiateOperationBroadcastEvent event;
    event.SetKind4(player, 0, &volume);
    Broadcast(volume, event);
}

void cTriggerVolumeServices::SendLevelNegotiation(cTriggerVolumeProp& volume, int32_t player, int32_t level,
                                                  const char* spawnPoint) {
    tLevelSwitchInfo info;
    info.mLevel = level;
    // The level switch info gets an empty string instead of null when no spawn point is named.
    info.mSpawnPoint = spawnPoint != nullptr ? spawnPoint : "";
    // The event is given the address of this local, so info has to stay in scope until Broadcast
    // has returned.
    info.mTriggerVolume = &volume;
    cNegotiateOperationBroadcastEvent event;
    event.SetRequest(player, 0, &info, false);
    Broadcast(volume, event);
}

void cTriggerVolumeServices::SendUseNegotiation(cTriggerVolumeProp& volume, int32_t player) {
    cNegotiateOperationBroadcastEvent event;
    event.SetKind5(player, 0);
    Broadcast(volume, event);
}

void cTriggerVolumeServices::PostAVEvent(cTriggerVolumeProp& volume, int32_t id) {
    cAIManager* ai = volume.mScene != nullptr ? volume.mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av != nullptr) av->DispatchEvent(tAVEvent(id));
}

// Goes through the broadcast manager and not straight to a zombie manager; without one nothing is
// created and the result is null.
cZombieInfo* cTriggerVolumeServices::CreateZombie(cTriggerVolumeProp& volume, int32_t kind, const COORD3& position,
                                                  float heading) {
    cBroadcastManager* broadcasts = GetBroadcasts(volume);
    if (broadcasts == nullptr) return nullptr;
    cCreateZombieBroadcastEvent event;
    event.Set(GetLocalPlayerIndex(), position, heading, kind, 0, 0, 0, 0);
    return broadcasts->CreateZombie(event, "triggervolume", __LINE__);
}

void cTriggerVolumeServices::AddAttractor(const cTriggerVolumeProp& volume, float radiusSq) {
    cZombieAttractionList* list = GetAttractionList(volume);
    // A volume already listed keeps the values it was listed with.
    if (list != nullptr) list->AddUnique(&volume, volume.mPosition, radiusSq, 100, 1);
}

void cTriggerVolumeServices::RemoveAttractor(const cTriggerVolumeProp& volume) {
    if (cZombieAttractionList* list = GetAttractionList(volume)) list->RemoveObject(&volume);
}

// The volume passed as from serves only as the way to the environment manager through its scene;
// the search itself goes by name.
cTriggerVolumeProp* cTriggerVolumeServices::FindTriggerVolume(cTriggerVolumeProp& from, const char* name) {
    cAIManager* ai = from.mScene != nullptr ? from.mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindTriggerVolume(name) : nullptr;
}

void SetTriggerVolumeServices(cTriggerVolumeServices* services) {
    gTriggerVolumeServices = services != nullptr ? services : &gDefaultTriggerVolumeServices;
}
cTriggerVolumeServices& GetTriggerVolumeServices() { return *gTriggerVolumeServices; }

// ---- The volume ----

cTriggerVolumeProp::~cTriggerVolumeProp() {
    // Gives back what Init and Update took from the services: the held zombie, the effect and the
    // place in the attraction list. The services object must therefore still exist when volumes
    // are destroyed.
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    mActive = false;
    // The handle yields null once its zombie is freed or its record reused, so a zombie that now
    // belongs to something else is not released here.
    if (cZombieInfo* held = mHeldZombie.Get()) services.ReleaseZombie(held);
    mHeldZombie.Clear();
    if (mEffect != -1) services.StopEffect(mEffect);
    mEffect = -1;
    // The level may have dropped the definition already: what the volume joined is remembered here.
    if (mAttracting) services.RemoveAttractor(*this);
    mAttracting = false;
}

// Null without a definition, so callers test the result before reading any setting of the volume.
const cTriggerVolume* cTriggerVolumeProp::GetTriggerDefinition() const {
    return mDefinition != nullptr ? mDefinition->AsTriggerVolumeDefinition() : nullptr;
}

int32_t cTriggerVolumeProp::GetZombieKind(const char* name) {
    if (name == nullptr) return -1;
    // The loop does not stop at a match, so the last of several equal names would win; -1 remains
    // when none matches.
    int32_t kind = -1;
    // The zombie kinds are the named body types of the load sets.
    for (int32_t i = 0; i < NUM_NAMED_BODY_TYPES; ++i)
        if (std::strcmp(name, ZOMBIE_BODY_TYPE_NAMES[i]) == 0) kind = i;
    return kind;
}

int32_t cTriggerVolumeProp::GetDebugMeshBuffer() { return DebugMesh().mBuffer; }
int32_t cTriggerVolumeProp::GetDebugMeshVertexCount() { return DebugMesh().mVertexCount; }

void cTriggerVolumeProp::ReleaseDebugMesh() {
    tMarkerSphere& mesh = DebugMesh();
    // A vertex count of zero means there is no buffer to release. Resetting the whole struct
    // afterwards also drops the old buffer id, which is no longer valid.
    if (mesh.mVertexCount == 0) return;
    cSubmitRender::Instance().ReleaseVertexBuffer(&mesh.mBuffer);
    mesh = tMarkerSphere{};
}

void cTriggerVolumeProp::Render(void*) {
    // The drawing itself is the debug view's; nothing shows for a player.
    if (!IsActive() || !gConfig.show_trigger_volume) return;
}

void cTriggerVolumeProp::Init() {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    BuildMarkerSphere(DebugMesh(), DEBUG_MESH_NAME, 1.0f);
    // The state is reset before the definition is looked at, so a volume without one starts with
    // known values too. mActive and mEnteredSent are not touched here.
    mState = 0;
    mHeldZombie.Clear();
    mRetriggerDelay = 0.0f;
    mEffect = -1;
    mLastAction = 0;
    std::memset(mScratch, 0, sizeof(mScratch));
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition == nullptr) return;
    if (definition->mActionType == ACTION_EFFECT) {
        // The effect faces along the volume's local +z axis, turned by the definition's rotation.
        // Its name is the volume's own name.
        const COORD3 forward = definition->GetRotation().RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        mEffect = services.SpawnEffect(mName.GetText(), mPosition, forward);
    }
    if (definition->mActionType == ACTION_ATTRACTOR || definition->mActionType == ACTION_ATTRACTOR_2) {
        // The attraction list takes the squared radius: a radius of 3 is passed as 9.
        services.AddAttractor(*this, definition->mRadius * definition->mRadius);
        mAttracting = true;
    }
}

void cTriggerVolumeProp::Update(float dt) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition != nullptr && definition->mActionType == ACTION_ZOMBIE) {
        // IsSet tells whether a zombie was ever stored and Get whether it still exists. Testing
        // IsSet here is what keeps a zombie that was freed from being replaced.
        if (!mHeldZombie.IsSet() && mScene != nullptr) {
            const int32_t kind = GetZombieKind(mName.GetText());
            if (kind >= 0)
                mHeldZombie =
                    tZombieHandle::Of(services.CreateZombie(*this, kind, mPosition, definition->GetHeading()));
        }
        // A zombie volume without its zombie has nothing more to keep; one whose zombie was freed (or
        // its record reused) since holds nobody, and makes no second.
        cZombieInfo* held = mHeldZombie.Get();
        if (held == nullptr) return;
        // Repeated at each update, so the zombie is held at the definition's place, heading and
        // pose for as long as it exists.
        services.HoldZombie(held, definition->GetLocation(), definition->GetHeading(), definition->mZombieAnimPoseHash);
    }
    // While this delay runs, RefuseApart gives no further notice. With 0.01 left and a dt of 0.016
    // it falls to -0.006, is set to 0 and mLastAction is forgotten, so the same action type may
    // run or be refused with a notice again.
    if (mRetriggerDelay > 0.0f) {
        mRetriggerDelay -= dt;
        if (mRetriggerDelay < 0.0f) {
            mRetriggerDelay = 0.0f;
            mLastAction = 0;
        }
    }
    // An effect is spawned once in Init but follows mPosition from then on, so a volume that is
    // moved takes it along.
    if (mEffect != -1) services.MoveEffect(mEffect, mPosition);
}

void cTriggerVolumeProp::SetProperty(const char* name, const char* value) {
    // Definitions belong to the level; a mission that changes one changes it for every reader.
    if (mDefinition != nullptr) SetWorldObjectProperty(const_cast<cAssetFactoryObject*>(mDefinition), name, value);
}

bool cTriggerVolumeProp::ContainsPoint(const COORD3& point) const {
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition == nullptr) return false;
    // A volume without a line segment is an upright cylinder of unlimited height here: y is not
    // compared. GetActorDistance measures the same volume as a sphere.
    if (!definition->mLineSegment) {
        const float dx = point.x - mPosition.x, dz = point.z - mPosition.z;
        return dx * dx + dz * dz < definition->mRadius * definition->mRadius;
    }
    const COORD3* v = definition->mVertices;
    // The quad is split along the diagonal from corner 0 to corner 2, and each half is tested with
    // its own corners.
    const bool first = InsideClosedTriangle(v[0], v[1], v[2], point);
    const bool second = InsideClosedTriangle(v[0], v[2], v[3], point);
    // The shared diagonal lies in both triangles and counts as outside.
    if (first == second) return false;
    // The height band comes from the three corners of the half that holds the point, so on a
    // sloping quad the two halves can accept different heights.
    return first ? InsideBand(v[0], v[1], v[2], definition->mHeight, point.y)
                 : InsideBand(v[0], v[2], v[3], definition->mHeight, point.y);
}

// Returns OUTSIDE or a distance to the volume's centre. It tests the path from the actor's
// previous to its current position, so an actor fast enough to cross the volume between two
// updates is still found.
float cTriggerVolumeProp::GetActorDistance(const cGameActor* actor) {
    if (mDefinition != nullptr && !mActive) return OUTSIDE;
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition == nullptr || actor == nullptr) return OUTSIDE;
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    COORD3 start, end;
    services.GetActorMotion(actor, start, end);
    if (!definition->mLineSegment) {
        const bool ball = IsBallVolume(definition->mActionType);
        float allowance = 0.0f;
        if (ball) {
            allowance = BALL_ALLOWANCE;
            // A rider is measured at the height of the ball. Both ends get the same height, so
            // vertical movement of the rider does not count.
            if (const cRollable* rollable = services.GetRiddenRollable(actor)) {
                start.y = rollable->GetBallHeight();
                end.y = rollable->GetBallHeight();
            }
        } else {
            // A negative value means not measured yet. The height is read once and kept, and it
            // lifts the tested path from the actor's feet to its middle.
            if (mActorHalfHeight < 0.0f) mActorHalfHeight = services.GetActorHeight(actor) * 0.5f;
            start.y += mActorHalfHeight;
            end.y += mActorHalfHeight;
        }
        const COORD3 closest = ClosestPointOnSegment(start, end, mPosition);
        // Ball volumes reach further than their radius by the allowance; for others it is zero.
        const float reach = definition->mRadius + allowance;
        const float distanceSq = (closest - mPosition).LengthSquared();
        // Squares are compared so the root is taken only for an actor inside. Written as a negated
        // less-than, the test also turns away a distance that is not a number.
        if (!(distanceSq < reach * reach)) return OUTSIDE;
        // Ball volumes report one fixed value however close the ball is; other volumes report the
        // real distance.
        return ball ? BALL_DISTANCE : std::sqrt(distanceSq);
    }
    const COORD3 centre = definition->GetCentre();
    const COORD3 closest = ClosestPointOnSegment(start, end, centre);
    const float height = definition->mHeight;
    // The band reaches the height both above and below the centre, and taking the smaller and
    // larger end lets a negative height work: centre 5 with height -2 gives 3 to 7.
    const float low = std::fmin(centre.y - height, centre.y + height);
    const float high = std::fmax(centre.y - height, centre.y + height);
    const float actorTop = closest.y + services.GetActorHeight(actor);
    // Either the feet or the top of the actor in the band is enough. With a band of 3 to 7, feet
    // at 2 and a top at 3.8 pass through the top.
    const bool heightPasses = (closest.y >= low && closest.y <= high) || (actorTop >= low && actorTop <= high);
    if (!heightPasses) return OUTSIDE;
    const COORD3 flat(closest.x, 0.0f, closest.z);
    const COORD3* v = definition->mVertices;
    // The second triangle is the other half of the quad along the same diagonal, listed from
    // corner 2.
    if (!InsideOpenTriangle(v[0], v[1], v[2], flat) && !InsideOpenTriangle(v[2], v[3], v[0], flat)) return OUTSIDE;
    return HorizontalDistance(closest, centre);
}

bool cTriggerVolumeProp::ArePlayersTogether() const {
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition == nullptr) return false;
    // A button volume uses the fixed range in place of its own radius; a walk-in volume wants the
    // players within the radius itself.
    const float range = definition->mInteractButton ? TOGETHER_RANGE : definition->mRadius;
    return GetTriggerVolumeServices().ArePlayersWithinRange(mPosition, range);
}

// The result is false in every case, so callers return it directly as their own refusal.
bool cTriggerVolumeProp::RefuseApart(cGameActor* actor, int32_t type) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    const cTriggerVolume* definition = GetTriggerDefinition();
    const bool button = definition != nullptr && definition->mInteractButton;
    // The notice is given once per refusal spell: not again while the delay runs, nor for a walk-in
    // volume the players keep standing in.
    if (mRetriggerDelay <= 0.0f && !(type == mLastAction && !button) && services.IsPlayer(actor))
        services.NotifyPlayersApart(actor);
    // Recorded although the action did not run: it marks the refusal as already announced, and the
    // repeat tests in ExecuteAction see it too until Update or OnActorLeft clears it.
    mLastAction = type;
    // Only walk-in volumes wait, since they are tried again by mere presence. Each new refusal
    // starts the delay afresh.
    if (!button) mRetriggerDelay = RETRIGGER_DELAY;
    return false;
}

bool cTriggerVolumeProp::AcceptsHeldItem(const cTriggerVolume& definition, const cProp* held) const {
    // A required prop set on the volume replaces the definition's own rule altogether, and an
    // empty hand fails it.
    if (mRequiredPropHash != 0) return held != nullptr && held->GetItemNameHash() == mRequiredPropHash;
    return definition.AcceptsHeldItem(held);
}

// Runs for local actors only and returns true when the action ran. The tests go from the cheap and
// general to the action itself; a refusal leaves mLastAction alone unless it came through
// RefuseApart.
bool cTriggerVolumeProp::ExecuteAction(cScene* scene, cGameActor* actor) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    if (scene == nullptr || actor == nullptr || !services.IsActorLocal(actor)) return false;
    const cTriggerVolume* definition = GetTriggerDefinition();
    if (definition == nullptr || !mActive) return false;
    const int32_t type = definition->mActionType;
    // mLastAction is the guard against running again while the actor stays inside. For these types
    // it blocks the second call until OnActorLeft or Update sets it back to 0.
    if (type == mLastAction) {
        if (type == ACTION_ONCE || type == ACTION_NET_ACTION) return false;
        // A walk-in mission trigger fires once unless mRepeatAllowed is set; one with a button may
        // be used again.
        if (type == ACTION_MISSION_TRIGGER && !definition->mInteractButton && !mRepeatAllowed) return false;
    }
    if (services.IsInAnimStateSet74(actor)) return false;
    if (definition->mCooperative && !services.ArePlayersWithinRange(mPosition, TOGETHER_RANGE))
        return RefuseApart(actor, type);
    // Zero is kept out because mLastAction uses it for no action.
    if (type < 1 || type > NUM_ACTION_TYPES) return false;
    if (!RunAction(actor, *definition, type)) return false;
    // Set after the action has succeeded, so one that returned false, such as a level change
    // already under way, is not recorded by this line.
    mLastAction = type;
    return true;
}

void cTriggerVolumeProp::OnActorLeft(cScene* scene, cGameActor* actor) {
    if (scene == nullptr || actor == nullptr || !GetTriggerVolumeServices().IsActorLocal(actor)) return;
    const cTriggerVolume* definition = GetTriggerDefinition();
    // A mission trigger keeps its record when the actor leaves; otherwise walking out and in again
    // would fire it a second time.
    if (definition != nullptr && definition->mActionType == ACTION_MISSION_TRIGGER) return;
    mLastAction = 0;
    if (definition == nullptr || !(mRetriggerDelay > 0.0f)) return;
    // The delay is cut short only when the actor is really out: a negative distance, or one at or
    // beyond the radius. With a radius of 3, an actor at 2.5 leaves the delay running.
    const float distance = GetActorDistance(actor);
    if (distance < 0.0f || distance >= definition->mRadius) mRetriggerDelay = 0.0f;
}

bool cTriggerVolumeProp::RunAction(cGameActor* actor, const cTriggerVolume& definition, int32_t type) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    // The two tables are searched before the switch, so types 40 to 51 end here and need no case
    // below.
    for (const tPawnshopSwitch& entry : PAWNSHOP_SWITCHES) {
        if (entry.mType != type) continue;
        SwitchPawnshop(entry.mMessage, entry.mNextVolume);
        return true;
    }
    for (const tLooterSpawn& entry : LOOTER_SPAWNS) {
        if (entry.mType != type) continue;
        SpawnLooter(entry.mName, entry.mSpawnPoint);
        return true;
    }
    switch (type) {
        case ACTION_TELEPORT:
            // The actor is moved first, so whoever handles the entered event finds it already at
            // the action point.
            services.TeleportActor(actor, definition.mActionPoint);
            SendEntered(actor);
            break;
        case 2:
        case 34:
        case 35:
        case ACTION_ONCE:
        case 54: SendEntered(actor); break;
        case ACTION_LEVEL_CHANGE:
            // OnActionAccepted sets mEnteredSent once the level change is under way; from then on
            // further attempts stop here.
            if (mEnteredSent) return false;
            if (!ArePlayersTogether()) return RefuseApart(actor, type);
            // This only announces the wish to change level. The negotiation that starts the switch
            // is sent from OnActionAccepted.
            SendAction(actor, type, BROADCAST_NORMAL);
            break;
        case ACTION_SAVE_GAME:
            // While another player saves, the save is refused; the volume still records it.
            if (!services.IsAnotherPlayerSaving()) services.SendSaveNegotiation(*this, services.GetLocalPlayerIndex());
            break;
        case ACTION_SPAWN_BY_NAME: SpawnByName(actor); break;
        case ACTION_BALL_BOOST: PushBall(actor, false); break;
        case ACTION_BUMPER: PushBall(actor, true); break;
        case 12: {
            cPlayCinematicBroadcastEvent event(services.GetPlayerIndex(actor), mName.GetText(), false);
            services.Broadcast(*this, event);
            break;
        }
        case 13: {
            COORD3 previous, position;
            services.GetActorMotion(actor, previous, position);
            // The actor is played in place at its current position, turned towards the
            // definition's location and not towards mPosition.
            services.PlayActorAnimation(actor, ANIM_FACE_VOLUME, position,
                                        HeadingTowards(position, definition.GetLocation()));
            break;
        }
        case 18:
            // A battle already running under this name is left as it is instead of being started
            // over.
            if (!services.IsBattleRunning(mName.GetText())) services.StartBattle(mName.GetText());
            break;
        case ACTION_MISSION_TRIGGER:
            if (AcceptsHeldItem(definition, services.GetHeldProp(actor))) {
                cMissionTriggerBroadcastEvent event;
                event.SetInstance(services.GetLocalPlayerIndex(), mNameHash);
                services.Broadcast(*this, event);
            }
            break;
        case ACTION_NET_ACTION:
            // The same event goes out either way; only its routing changes. A co-op client still
            // waiting for its peers keeps it on its own machine.
            SendAction(actor, type, services.IsCoopClientWaitingForPeers() ? BROADCAST_LOCAL_ONLY : BROADCAST_NET_ONLY);
            break;
        case 29: services.HandToBattleTrigger(actor); break;
        case 30: services.NotifyBattleVolume(actor, *this); break;
        case 37: services.PostAVEvent(*this, AV_EVENT_VOLUME); break;
        case 38:
            if (services.IsPlayer(actor) && services.HasActiveController(actor))
                services.NotifyPlayerVolume(actor, *this);
            break;
        case 53: services.PostAVEvent(*this, AV_EVENT_VOLUME_2); break;
        default:
            // Types that work through Init and Update, or that nothing here answers.
            break;
    }
    // Reached by the default case too, so a type with nothing to do here still counts as run and
    // ExecuteAction records it.
    return true;
}

void cTriggerVolumeProp::SendEntered(cGameActor* actor) {
    cTriggerVolumeEnteredBroadcastEvent event;
    event.Set(actor, this);
    GetTriggerVolumeServices().Broadcast(*this, event);
}

void cTriggerVolumeProp::SendAction(cGameActor* actor, int32_t type, int32_t routingMode) {
    cTriggerVolumeActionBroadcastEvent event;
    event.Set(actor, this, type);
    event.mRoutingMode = routingMode;
    GetTriggerVolumeServices().Broadcast(*this, event);
}

// Moves the ball the actor rides, and does nothing for an actor without one. The impulse grows
// with the ball's present speed: at speed 3 a bumper gives 30 straight up and a boost gives 300
// along the motion.
void cTriggerVolumeProp::PushBall(cGameActor* actor, bool upward) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    cRollable* ball = services.GetRiddenRollable(actor);
    if (ball == nullptr) return;
    const float speed = ball->GetSpeedValue();
    if (upward) {
        ball->ApplyLinearImpulse(COORD3(0.0f, speed * BUMPER_SCALE, 0.0f));
        services.PostAudioEvent("BumperHit", "fx_hamstroball", mPosition);
        return;
    }
    // A ball at rest has no direction of motion to boost it along.
    COORD3 direction;
    if (ball->GetMotionDirection(direction)) ball->ApplyLinearImpulse(direction * (speed * BALL_BOOST_SCALE));
}

// The volume's name is the command: either an item's name or a phrase such as "Spawn Weapon "
// followed by what to make.
void cTriggerVolumeProp::SpawnByName(cGameActor* actor) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    const char* name = mName.GetText();
    if (name == nullptr) return;
    // Asked first, so a known item is created even if its name begins like one of the phrases
    // below.
    if (services.IsKnownItem(name)) {
        services.CreateItemForActor(*this, actor, name);
        return;
    }
    COORD3 previous, position;
    services.GetActorMotion(actor, previous, position);
    const char* rest = nullptr;
    // The order of these tests matters. "Spawn " also begins the zombie and weapon phrases, so
    // tested earlier it would take "Spawn Weapon X" as an NPC called "Weapon X".
    if (std::strcmp(name, "Spawn a Zombie") == 0) {
        services.CreateRandomizedZombie(
            COORD3(position.x - ZOMBIE_SPAWN_OFFSET, position.y + ZOMBIE_SPAWN_OFFSET, position.z),
            RANDOM_ZOMBIE_FLAGS);
    } else if (StartsWith(name, "Spawn Weapon ", rest)) {
        services.RequestSpawnProp(
            rest, SPAWN_PROP_KIND_WEAPON,
            COORD3(position.x - WEAPON_SPAWN_OFFSET, position.y + WEAPON_SPAWN_OFFSET, position.z));
    } else if (StartsWith(name, "Spawn ", rest)) {
        services.SpawnNPC(rest, COORD3(position.x - ZOMBIE_SPAWN_OFFSET, position.y + ZOMBIE_SPAWN_OFFSET, position.z),
                          0.0f, NPC_KIND_LOOTER, nullptr);
    } else if (StartsWith(name, "Pick Up ", rest)) {
        services.CreateItemForActor(*this, actor, rest);
    } else if (StartsWith(name, "Destroy ", rest)) {
        if (services.NPCExists(rest)) services.DestroyNPC(rest);
    }
    // Any other name was an item only when the prototypes knew it, which the first test asked.
}

void cTriggerVolumeProp::SpawnLooter(const char* name, const char* spawnPoint) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    COORD3 position;
    float heading = 0.0f;
    // The spawn point is looked up last, when the other tests have passed, and it fills the
    // position and heading. If any test fails nobody is spawned.
    if (!services.NPCExists(name) && services.GetNPCCount() < MAX_NPCS &&
        services.FindSpawnPoint(spawnPoint, position, heading))
        services.SpawnNPC(name, position, heading, NPC_KIND_LOOTER, "Crowbar");
    // Closed whether or not a looter came, so the volume makes one attempt and stays shut until
    // something activates it again.
    mActive = false;
}

// Opens the counterpart by name and closes this volume. If the counterpart is not found, the
// message is still posted and this volume still closes.
void cTriggerVolumeProp::SwitchPawnshop(const char* message, const char* nextVolume) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    services.PostPawnshopDialogue(message);
    if (cTriggerVolumeProp* next = services.FindTriggerVolume(*this, nextVolume)) next->mActive = true;
    mActive = false;
}

// The second stage of an action, after ExecuteAction: it carries out what was accepted and returns
// whether it did. Unlike ExecuteAction it tests neither mActive nor, apart from a networked use,
// whether the actor is local.
bool cTriggerVolumeProp::OnActionAccepted(cScene*, cGameActor* actor, int32_t kind) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    const cTriggerVolume* definition = GetTriggerDefinition();
    switch (kind) {
        case ACCEPT_LEVEL_CHANGE: {
            if (mEnteredSent || definition == nullptr) return false;
            // Set before the events go out, so a handler that comes back to this volume while they
            // are sent is refused and the level change is negotiated once.
            mEnteredSent = true;
            const char* spawnPoint = definition->mLevelSpawnPoint.GetText();
            // An empty spawn point name is passed on as null, so services see one form for no
            // spawn point.
            services.SendLevelNegotiation(*this, services.GetPlayerIndex(actor), definition->GetLevelId(),
                                          spawnPoint != nullptr && spawnPoint[0] != '\0' ? spawnPoint : nullptr);
            SendEntered(actor);
            return true;
        }
        case ACCEPT_USE:
            if (definition == nullptr) return false;
            // In a connected game the use is negotiated first and no animation is requested here.
            // For an actor of another machine it is refused with an event.
            if (services.IsNetworkGameConnected()) {
                if (!services.IsActorLocal(actor)) {
                    services.PostAVEvent(*this, AV_EVENT_USE_REFUSED);
                    return false;
                }
                services.SendUseNegotiation(*this, services.GetLocalPlayerIndex());
                return true;
            }
            // Without a connection nobody has to agree, so the animation starts at once at the
            // definition's action point.
            services.RequestUseAnimation(actor, definition->mActionPoint, definition->mActionActorRotation,
                                         definition->mAnimationChooser);
            // The camera takes the same heading as the actor, so both face the way the action is
            // played.
            services.SetActionCameraHeading(definition->mActionActorRotation);
            return true;
        case ACCEPT_NET_ACTION: services.NotifyVolumeAction(actor, *this); return true;
        default: return false;
    }
}
