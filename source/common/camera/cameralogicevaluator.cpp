// The render views' camera logic evaluator: the frame of a logic camera, what its components share,
// the camera target and the pool of shakes.
#include "source/common/camera/cameralogicevaluator.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/renderview.h"

namespace {

// The right-handed turn of v about a unit axis (Rodrigues).
COORD3 Turn(const COORD3& v, const COORD3& axis, float angle) {
    // The axis must have length 1, or the result is scaled as well as turned. For example, (0,0,1)
    // turned 90 degrees about (0,1,0) gives (1,0,0); a vector along the axis comes back unchanged.
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1.0f - c));
}

COORD3 Unit(const COORD3& v) {
    COORD3 out = v;
    out.Normalize();
    return out;
}

// ---- The pool of shakes ----

struct tShakePool {
    // A fixed array, so a pointer handed out by AcquireCameraShake stays valid while evaluators
    // hold it.
    cCameraShake mShakes[NUM_CAMERA_SHAKES];
};

tShakePool& ShakePool() {
    static tShakePool pool;
    return pool;
}

// Kept as a handle and resolved on every read, so no raw actor pointer is held between frames.
tActorHandle gCameraTargetOverride;

// The query filters the three phantoms carry: the environment casts, the transparency ray and the
// ground probe.
constexpr eQueryFilter PHANTOM_FILTERS[cCameraLogicEvaluator::NUM_PHANTOMS] = {QUERY_CAMERA, QUERY_CAMERA_TRANSPARENCY,
                                                                               QUERY_CAMERA_SIMPLE};

// The body of the vehicle the actor drives, which no camera cast may hit.
cPhysicsObject* DrivenVehicleBody(const cGameActor* actor) {
    // Null for no actor, no vehicle or a vehicle without a body; the casts then skip nothing.
    if (actor == nullptr) return nullptr;
    const cVehicle* vehicle = actor->GetStatusInfo().GetVehicle();
    return vehicle != nullptr ? vehicle->mPhysicsObject : nullptr;
}

}  // namespace

// Takes the first free slot, or returns null when all are in use. Only the flag changes here. The
// slot comes back when an evaluator sets mFree again, on finishing or releasing the modifier.
cCameraShake* AcquireCameraShake() {
    for (cCameraShake& shake : ShakePool().mShakes) {
        if (shake.mFree) {
            shake.mFree = false;
            return &shake;
        }
    }
    return nullptr;
}

int32_t CountFreeCameraShakes() {
    int32_t count = 0;
    for (const cCameraShake& shake : ShakePool().mShakes) count += shake.mFree ? 1 : 0;
    return count;
}

// Every slot is overwritten, taken or not. An evaluator still holding a shake keeps its pointer to
// the slot, so its modifiers have to be released first.
void ResetCameraShakePool() {
    for (cCameraShake& shake : ShakePool().mShakes) shake = cCameraShake();
}

// ---- Shakes ----

float cCameraShake::GetEnvelope(float elapsed) const {
    // The share of the duration that has passed, held to 0..1. With no duration it is 1, so the
    // envelope sits at mEndScale from the start.
    const float t = mDuration > 0.0f ? std::clamp(elapsed / mDuration, 0.0f, 1.0f) : 1.0f;
    // Runs from full strength to mEndScale; the steep negative start tangent makes most of the
    // drop come early, and the zero end tangent lets it settle.
    return HermiteInterpolate(1.0f, mEndScale, -3.5f, 0.0f, t);
}

float cCameraShake::GetOscillation(float elapsed) const {
    // A period of nothing would divide by zero: no oscillation then.
    if (!(mPeriod > 0.0f)) return 0.0f;
    // A sine wave scaled by the envelope. With a period of 0.2 and 0.05 elapsed the wave is at its
    // quarter, the sine is 1 and the result is the envelope itself.
    return std::sin(2.0f * PI * elapsed / mPeriod) * GetEnvelope(elapsed);
}

void cCameraShake::Update(cCameraView& view, float dt) {
    // Time moves on first, so the first frame already shows an offset instead of the wave's zero
    // at its start.
    mElapsed += dt;
    const float s = GetOscillation(mElapsed);
    // The up vector is saved before the pitch turn changes it, because the yaw below goes about
    // the unshaken up.
    const COORD3 up = view.mUp;
    const COORD3 side = Unit(Cross(view.mLook, view.mUp));
    const float pitch = s * mPitchAmplitude;
    view.mLook = Turn(view.mLook, side, pitch);
    view.mUp = Turn(view.mUp, side, pitch);
    view.mLook = Turn(view.mLook, Unit(up), s * mYawAmplitude);
    // Look and up were written directly, so the matrix built from them earlier must be marked
    // stale.
    view.mMatrixValid = 0;
}

// ---- The camera target ----

void SetCameraTargetOverride(cGameActor* actor) {
    gCameraTargetOverride = actor != nullptr ? tActorHandle::Of(actor) : tActorHandle();
}

cGameActor* GetCameraTargetOverride() { return gCameraTargetOverride.Get(); }

cGameActor* GetCameraTarget(cScene* scene) {
    // The order of choice is the override, then the debug look-at, then the local player. The
    // override works even without a scene.
    if (cGameActor* actor = GetCameraTargetOverride()) return actor;
    if (scene == nullptr) return nullptr;
    const int32_t local = scene->GetLocalUserPlayer();
    cGameActor* player = local >= 0 && local < MAX_USER_PLAYERS ? scene->GetPlayer(local) : nullptr;
    // The debug look-at names an NPC slot; the actor is taken from the slot afresh, so one that has
    // gone since falls back to the player.
    const int32_t slot = GetDebugCameraLookAtSlot();
    if (slot >= 0 && GetDebugCameraLookAt() != nullptr) {
        cGameActor* npc = scene->GetPlayerOrNPC(slot, 1);
        // The comparison also rejects a slot that another actor has taken over since it was
        // picked.
        if (npc != nullptr && npc == GetDebugCameraLookAt()) return npc;
    }
    return player;
}

// ---- The evaluator ----

cCameraLogicEvaluator::~cCameraLogicEvaluator() {
    // Gives held shakes back to the pool; it outlives this evaluator, so a slot not marked free
    // would stay taken.
    ReleaseModifiers();
    ReleasePhantoms();
}

void cCameraLogicEvaluator::SetActiveBehaviorByName(const char* name, const tCameraBlend& blend) {
    cCameraFactory* factory = cCameraFactory::Instance();
    cBaseCam* camera = factory != nullptr && name != nullptr ? factory->FindCamera(name) : nullptr;
    // An unknown name, or a camera that is not a logic camera, gives no behavior. The evaluator
    // then has nothing to run and its view stays as it is, though the name asked for is still
    // recorded.
    CameraBehavior* behavior = camera != nullptr && camera->IsLogicCam() ? camera->GetLogicBehavior() : nullptr;
    mCameraName.Set(name != nullptr ? name : "");
    const bool changed = behavior != mActiveBehavior;
    if (changed && IsMainViewEvaluator()) gCameraTurnValues.mPublished = false;
    mActiveBehavior = behavior;
    mActiveCamera = behavior != nullptr ? camera : nullptr;
    // Asking again for the camera already running, with no cut pending, changes neither the blend
    // nor its start, so repeated calls do not restart a blend under way.
    if (mSnap || changed) {
        mSnap = true;
        const cGame* game = cGame::Instance();
        // The blend starts from what the main view shows, which may come from another camera than
        // this evaluator's; its own last view serves only when there is no main view.
        // SetActiveBehavior starts from the own view instead.
        const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
        mBlendFrom = main != nullptr ? static_cast<const cCameraView&>(main->GetCamera())
                                     : static_cast<const cCameraView&>(mView);
        mBlend = blend;
    }
}

bool cCameraLogicEvaluator::IsMainViewEvaluator() const {
    const cGame* game = cGame::Instance();
    // Without a game there is no other view to compare with, so the evaluator counts as the main
    // one.
    if (game == nullptr) return true;
    const cRenderView* main = game->GetViewport(cRenderView::MAIN_VIEW);
    return main != nullptr && main->GetCameraLogicEvaluator() == this;
}

void cCameraLogicEvaluator::SetActiveBehavior(CameraBehavior* behavior, const tCameraBlend& blend) {
    const bool changed = behavior != mActiveBehavior;
    if (changed && IsMainViewEvaluator()) gCameraTurnValues.mPublished = false;
    mActiveBehavior = behavior;
    // A behavior set directly belongs to no factory camera, so the pointer from an earlier lookup
    // by name must not linger.
    mActiveCamera = nullptr;
    if (mSnap || changed) {
        mSnap = true;
        mBlendFrom = mView;
        mBlend = blend;
    }
}

void cCameraLogicEvaluator::SetHeadingPitch(float heading, float pitch) {
    // Desired, current and previous values are set together, so no smoothing or frame difference
    // sees a jump: after setting 0.5, all three headings read 0.5.
    mState.mDesiredHeading = mState.mHeading = mState.mPreviousHeading = heading;
    mState.mDesiredPitch = mState.mPitch = mState.mPreviousPitch = pitch;
}

bool cCameraLogicEvaluator::AddModifier(cCameraModifier* modifier) {
    if (modifier == nullptr) return false;
    // Takes the first empty slot. When none is left the modifier is neither started nor marked
    // free, so a caller that gets false still has to give it back.
    for (cCameraModifier*& slot : mModifiers) {
        if (slot == nullptr) {
            modifier->Start();
            slot = modifier;
            return true;
        }
    }
    return false;
}

void cCameraLogicEvaluator::ReleaseModifiers() {
    for (cCameraModifier*& slot : mModifiers) {
        // Modifiers are not deleted: the flag returns them to whoever provides them, as
        // AcquireCameraShake looks for it.
        if (slot != nullptr) slot->mFree = true;
        slot = nullptr;
    }
}

int32_t cCameraLogicEvaluator::GetModifierCount() const {
    int32_t count = 0;
    for (const cCameraModifier* slot : mModifiers) count += slot != nullptr ? 1 : 0;
    return count;
}

void cCameraLogicEvaluator::ClearWatchTarget() {
    mWatchTarget.Clear();
    // The target is invalidated only if it came from a watched object; a target found in another
    // way stays valid.
    if (mState.mWatchedObject.IsSet()) {
        mState.mTargetValid = false;
        mState.mWatchedObject.Clear();
    }
}

// ---- Phantoms ----

void cCameraLogicEvaluator::CreatePhantoms(cScene* scene) {
    if (mPhantomsCreated || scene == nullptr) return;
    cWorldPhysics* world = scene->GetWorldPhysics();
    // Physics may not be up yet. Returning before mPhantomsCreated is set lets a later call try
    // again.
    if (world == nullptr || gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return;
    cPhysicsObjectFactory* objects = world->GetObjectFactory();
    for (int32_t i = 0; i < NUM_PHANTOMS; ++i) {
        // The phantom takes its collision type and mask from the shared filter object, which fixes
        // what its casts can meet.
        const cPhysicsObject* filter = objects->GetQueryFilter(PHANTOM_FILTERS[i]);
        auto* phantom = new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsPhantomObject(filter->mType, filter->mMask, 0);
        // A slot left empty is allowed: the casts report no hit for a null phantom and the box
        // functions skip it.
        if (phantom == nullptr) continue;
        phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
        phantom->AddToWorld();
        mPhantoms[i] = phantom;
        // The stored box starts as a point at the origin; Evaluate gives it a real size each frame
        // before the components cast.
        mPhantomMin[i] = mPhantomMax[i] = COORD3(0.0f, 0.0f, 0.0f);
    }
    mPhantomsCreated = true;
}

void cCameraLogicEvaluator::ReleasePhantoms() {
    for (cPhysicsPhantomObject*& phantom : mPhantoms) {
        if (phantom == nullptr) continue;
        // The order matters: out of the world first, then the engine's phantom, and last the
        // wrapper object the phantom was created with.
        phantom->RemoveFromWorld();
        if (phantom->mPhantom != nullptr) physics::DestroyPhantom(phantom->mPhantom);
        delete phantom;
        phantom = nullptr;
    }
    // Allows CreatePhantoms to build a new set, for instance for another scene.
    mPhantomsCreated = false;
}

int32_t cCameraLogicEvaluator::GetPhantomCount() const {
    int32_t count = 0;
    for (const cPhysicsPhantomObject* phantom : mPhantoms)
        count += phantom != nullptr && phantom->mPhantom != nullptr && physics::IsInWorld(phantom->mPhantom) ? 1 : 0;
    return count;
}

void cCameraLogicEvaluator::GetPhantomBox(int32_t index, COORD3& min, COORD3& max) const {
    // A bad index leaves min and max untouched, so the caller's own values remain.
    if (index < 0 || index >= NUM_PHANTOMS) return;
    min = mPhantomMin[index];
    max = mPhantomMax[index];
}

void cCameraLogicEvaluator::SetAllPhantomBoxes(const COORD3& min, const COORD3& max) {
    for (int32_t i = 0; i < NUM_PHANTOMS; ++i) {
        // The box is recorded even for a missing phantom, so GetPhantomBox and the growth test
        // stay consistent.
        mPhantomMin[i] = min;
        mPhantomMax[i] = max;
        if (mPhantoms[i] != nullptr) mPhantoms[i]->SetAabb(min, max);
    }
}

// Widens one phantom's box to hold a segment; it never shrinks here, only through
// SetAllPhantomBoxes. With x from 0 to 1, a segment from 0.5 to 3 makes it 0 to 3.
void cCameraLogicEvaluator::GrowPhantomBox(int32_t index, const COORD3& a, const COORD3& b) {
    if (index < 0 || index >= NUM_PHANTOMS) return;
    COORD3& min = mPhantomMin[index];
    COORD3& max = mPhantomMax[index];
    const auto inside = [&](const COORD3& p) {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    };
    // A box is convex, so if both ends are inside, the whole segment is, and the update of the
    // physics box can be spared. Points on a face count as inside.
    if (inside(a) && inside(b)) return;
    min = COORD3(std::min({min.x, a.x, b.x}), std::min({min.y, a.y, b.y}), std::min({min.z, a.z, b.z}));
    max = COORD3(std::max({max.x, a.x, b.x}), std::max({max.y, a.y, b.y}), std::max({max.z, a.z, b.z}));
    if (mPhantoms[index] != nullptr) mPhantoms[index]->SetAabb(min, max);
}

bool cCameraLogicEvaluator::CastAgainstEnvironment(tCameraLogicState& state, cWorldPhysics*, const COORD3& from,
                                                   const COORD3& to, tCameraCastHit* hit) {
    // Installed casts replace the physics entirely, so no phantom or world is needed then.
    if (mCasts != nullptr) return mCasts->Environment(from, to, hit);
    cPhysicsPhantomObject* phantom = mPhantoms[PHANTOM_ENVIRONMENT];
    if (phantom == nullptr) return false;
    // The box must cover the whole segment before the phantom is used for the cast, or bodies
    // beyond the box could be missed.
    GrowPhantomBox(PHANTOM_ENVIRONMENT, from, to);
    // Every hit in order, so that the driven vehicle's body can be passed over.
    constexpr int32_t MAX_HITS = 8;
    cRayCastHit hits[MAX_HITS];
    const int32_t count = WorldSphereCastList(phantom, phantom, from, to, hits, MAX_HITS);
    const cPhysicsObject* vehicle = DrivenVehicleBody(state.mActor);
    for (int32_t i = 0; i < count; ++i) {
        if (vehicle != nullptr && hits[i].mObject == vehicle) continue;
        // The hit is optional: a null pointer asks only whether something is in the way. On a miss
        // it is left unwritten.
        if (hit != nullptr) {
            hit->mFraction = hits[i].mFraction;
            // The point is rebuilt from the fraction: from 0 to 10 along an axis, a fraction of
            // 0.25 gives 2.5.
            hit->mPoint = from + (to - from) * hits[i].mFraction;
            hit->mNormal = hits[i].mNormal;
            hit->mObject = hits[i].mObject;
        }
        return true;
    }
    // Reached also when the driven vehicle was all that was hit, which counts as a clear line.
    return false;
}

bool cCameraLogicEvaluator::CastGround(tCameraLogicState& state, const COORD3& from, const COORD3& to,
                                       tCameraCastHit* hit, bool* moving) {
    // Cleared before any way out, so a miss or a missing phantom reports ground that does not
    // move.
    if (moving != nullptr) *moving = false;
    if (mCasts != nullptr) return mCasts->Ground(from, to, hit, moving);
    cPhysicsPhantomObject* phantom = mPhantoms[PHANTOM_GROUND];
    if (phantom == nullptr) return false;
    GrowPhantomBox(PHANTOM_GROUND, from, to);
    constexpr int32_t MAX_HITS = 8;
    cRayCastHit hits[MAX_HITS];
    const int32_t count = WorldSphereCastList(phantom, phantom, from, to, hits, MAX_HITS);
    const cPhysicsObject* vehicle = DrivenVehicleBody(state.mActor);
    for (int32_t i = 0; i < count; ++i) {
        if (vehicle != nullptr && hits[i].mObject == vehicle) continue;
        if (hit != nullptr) {
            hit->mFraction = hits[i].mFraction;
            hit->mPoint = from + (to - from) * hits[i].mFraction;
            hit->mNormal = hits[i].mNormal;
            hit->mObject = hits[i].mObject;
        }
        // The squared speed is compared, so the limit is a speed of 1e-10: practically any motion
        // counts. A hit without an object leaves the flag false.
        if (moving != nullptr && hits[i].mObject != nullptr)
            *moving = hits[i].mObject->GetLinearVelocity().LengthSquared() >= 1e-20f;
        return true;
    }
    return false;
}

int32_t cCameraLogicEvaluator::CastTransparency(tCameraLogicState&, const COORD3& from, const COORD3& to,
                                                tCameraCastHit* hits, int32_t max) {
    if (hits == nullptr || max <= 0) return 0;
    // Installed casts may report more hits than asked for; the count is capped so the caller never
    // reads past its array.
    if (mCasts != nullptr) return std::min(mCasts->Transparency(from, to, hits, max), max);
    cPhysicsPhantomObject* phantom = mPhantoms[PHANTOM_TRANSPARENCY];
    if (phantom == nullptr) return 0;
    GrowPhantomBox(PHANTOM_TRANSPARENCY, from, to);
    constexpr int32_t MAX_HITS = 16;
    cRayCastHit raw[MAX_HITS];
    // Bounded by both arrays: a max of 10 asks for 10 hits, a max of 32 for 16. Unlike the
    // environment and ground casts, the driven vehicle is not passed over here.
    const int32_t count = WorldSphereCastList(phantom, phantom, from, to, raw, std::min(max, MAX_HITS));
    for (int32_t i = 0; i < count; ++i) {
        hits[i].mFraction = raw[i].mFraction;
        hits[i].mPoint = from + (to - from) * raw[i].mFraction;
        hits[i].mNormal = raw[i].mNormal;
        hits[i].mObject = raw[i].mObject;
    }
    return count;
}

bool cCameraLogicEvaluator::SweepSphere(tCameraLogicState& state, const COORD3& from, const COORD3& to, float radius,
                                        tCameraCastHit* hit) {
    if (mCasts != nullptr) return mCasts->Sphere(from, to, radius, hit);
    cScene* scene = state.mScene;
    cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr;
    if (world == nullptr || gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return false;
    // Goes to the world with a shared filter instead of a phantom, so no box has to be grown
    // first. The driven vehicle is not skipped.
    cPhysicsObject* filter = world->GetObjectFactory()->GetQueryFilter(QUERY_CAMERA);
    tShapeCastHit raw;
    if (!WorldSphereCast(filter, from, to, radius, &raw)) return false;
    if (hit != nullptr) {
        hit->mPoint = raw.mPosition;
        hit->mNormal = raw.mNormal;
        hit->mObject = raw.mObject;
        const float length = (to - from).Length();
        // The contact point projected onto the path, as a share of its length. From the origin to
        // (4,0,0) with contact at (1,0.5,0) this is 4 / 16 = 0.25. A path of no length gives 0
        // instead of dividing by zero.
        hit->mFraction = length > 0.0f ? Dot(raw.mPosition - from, to - from) / (length * length) : 0.0f;
    }
    return true;
}

bool cCameraLogicEvaluator::SweepReticle(tCameraLogicState& state, const COORD3& from, const COORD3& to, float radius,
                                         const cPhysicsObject* ignored, tCameraCastHit* hit) {
    if (mCasts != nullptr) return mCasts->Reticle(from, to, radius, hit);
    cScene* scene = state.mScene;
    cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr;
    if (world == nullptr || gLibPhysics == nullptr || !gLibPhysics->IsSetUp()) return false;
    cPhysicsObject* filter = world->GetObjectFactory()->GetQueryFilter(QUERY_CAMERAPLUSZOMBIES);
    // The sweep takes a list of non-const pointers; this is a list of at most one, and its count
    // is 0 when nothing is to be ignored.
    cPhysicsObject* skip = const_cast<cPhysicsObject*>(ignored);
    cPhysicsObject* object = nullptr;
    COORD3 point;
    if (!WorldSphereSweepIgnoring(filter, from, to, radius, &skip, skip != nullptr ? 1 : 0, nullptr, &object, &point))
        return false;
    if (hit != nullptr) {
        hit->mPoint = point;
        // This sweep returns no normal, so callers get a zero vector and must not use it as a
        // direction.
        hit->mNormal = COORD3(0.0f, 0.0f, 0.0f);
        hit->mObject = object;
        const float length = (to - from).Length();
        hit->mFraction = length > 0.0f ? Dot(point - from, to - from) / (length * length) : 0.0f;
    }
    return true;
}

// Corners of the near plane in the order up-left, up-right, down-left, down-right as seen along
// the look. Look and up must be unit length and at right angles, or the side vector comes out
// short.
void FrustumCorners(const cCameraRecord& view, float aspect, COORD3 (&corners)[4]) {
    const float d = view.mNear;
    // The angle enters the tangent unhalved, so it counts from the centre line to the top edge: a
    // near distance of 0.1 at 45 degrees gives a half height of 0.1.
    const float h = d * std::tan(view.GetEffectiveFieldOfView() * (PI / 180.0f));
    const float w = h * aspect;
    const COORD3 c = view.mPosition + view.mLook * d;
    const COORD3 r = Cross(view.mLook, view.mUp);
    corners[0] = c - r * w + view.mUp * h;
    corners[1] = c + r * w + view.mUp * h;
    corners[2] = c - r * w - view.mUp * h;
    corners[3] = c + r * w - view.mUp * h;
}

float GetMainViewAspect() {
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    const float aspect = main != nullptr ? main->GetAspect() : 0.0f;
    // Covers no game, no main view and a view whose aspect is still zero, so the result is always
    // positive.
    return aspect > 0.0f ? aspect : cRenderView::DEFAULT_ASPECT;
}

// ---- The frame ----

void cCameraLogicEvaluator::Evaluate(cSceneBase* scene, float dt) {
    cScene* game = scene != nullptr ? scene->AsGameScene() : nullptr;
    cCinematicManager* cinematics = game != nullptr ? game->GetCinematicManager() : nullptr;
    // An exclusive cinematic, or one with a camera track, holds the view with its camera; the frame after
    // it cuts.
    if (cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr &&
        (cinematics->IsExclusiveCinematicPlaying() || cinematics->IsCinematicCameraActive())) {
        // The cinematic writes the view itself and the frame ends here, so mState keeps the values
        // of the last logic frame.
        cinematics->ApplyCameraToView(&mView, false);
        mSnap = true;
        return;
    }

    cGameActor* actor = GetCameraTarget(game);
    mState.mActor = actor;
    mState.mScene = game;
    // A target without a controller, or no target, reads slot 0.
    mState.mPlayerSlot = actor != nullptr && actor->mControllerIndex >= 0 ? actor->mControllerIndex : 0;
    mState.mDeltaTime = dt;
    mState.mEvaluator = this;
    // A watched prop that has gone is let go as a cleared watch would be.
    if (mState.mWatchedObject.IsSet() && mState.mWatchedObject.Get() == nullptr) ClearWatchTarget();

    // Previous values are taken before the components change the current ones; smoothing against
    // the last frame depends on this order.
    mState.mPreviousPoleLength = mState.mPoleLength;
    // Limits and flags start afresh each frame, so what a component sets here holds for this frame
    // only.
    mState.mMaxPoleLength = 1000.0f;
    mState.mPreviousHeading = mState.mHeading;
    mState.mPreviousPitch = mState.mPitch;
    mState.mRoll = 0.0f;
    mState.mFocusPointProjection = false;
    mState.mTargetValid = false;
    mState.mUserSteering = false;
    mState.mViewPlaced = false;
    mState.mPreviousPivot = mState.mPivot;
    // The stick control publishes again as it runs; the main view's frame without one leaves none.
    if (IsMainViewEvaluator()) gCameraTurnValues.mPublished = false;

    // With no behavior the view is left as it was and a pending cut stays pending until there is
    // one.
    if (mActiveBehavior == nullptr) return;

    // Components work on a copy that starts from the last view, so whatever they do not write
    // carries over.
    cCameraRecord work = mView;
    // Without a target the box follows the camera.
    const COORD3 p = actor != nullptr ? actor->GetPosition() : mView.mPosition;
    // On a cut the last camera position says nothing about the new one, so a fixed size is used
    // instead of the distance to it.
    float reach = CUT_BOX_HALF_SIZE;
    if (mSnap) {
        // A cut runs OnSnap and then Update in the same frame, so the new camera is placed at
        // once.
        mSnap = false;
        mActiveBehavior->OnSnap(nullptr, mState);
    } else {
        // Without an actor, p is the camera's own position, so the reach is 0 and the box is a
        // point that the casts grow as needed.
        reach = BOX_DISTANCE_SCALE * (p - mView.mPosition).Length();
    }
    const COORD3 extent(reach, reach, reach);
    // Must come before Update, as the components cast through these boxes while they run.
    SetAllPhantomBoxes(p - extent, p + extent);

    mActiveBehavior->Update(work, nullptr, mState);
    FinishView(work);
    mView = work;
    // The first view ever made has nothing before it to blend from, so it becomes its own start
    // and the blend shows no movement.
    if (!mBlendFromValid) {
        mBlendFrom = mView;
        mBlendFromValid = true;
    }
    // The start stays fixed while the end follows the live camera, and only mView gets the mix. A
    // duration of 0 fails the test and cuts.
    if (mBlend.mDuration > mBlend.mElapsed) BlendStep(mBlend, mBlendFrom, work, mView, dt);
}

void cCameraLogicEvaluator::FinishView(cCameraRecord& view) {
    // The view is placed first and the modifiers go on top. They get the view and not mState, so a
    // shake does not alter heading, pitch or pole length.
    if (!mState.mViewPlaced) ComputeViewFromState(view, mState, 0);
    for (cCameraModifier*& slot : mModifiers) {
        if (slot == nullptr) continue;
        slot->Update(view, mState.mDeltaTime);
        // A modifier still acts in the frame it finishes; after that it is marked free for reuse
        // and its slot emptied, without a delete.
        if (slot->IsFinished()) {
            slot->mFree = true;
            slot = nullptr;
        }
    }
    view.MarkMoved();
}

void cCameraLogicEvaluator::ComputeViewFromState(cCameraRecord& view, const tCameraLogicState& state, uint32_t flags) {
    // A component that placed the view itself keeps it, whoever calls this.
    if (state.mViewPlaced) return;
    float d = state.mPoleLength;
    if (flags & VIEW_CLAMP_DISTANCE) {
        // The maximum is applied last and so wins over the minimum: with a minimum of 2 and a
        // maximum of 1 the distance is 1. FinishView passes no flags and takes the length as it
        // is.
        d = std::max(d, state.mMinPoleLength);
        d = std::min(d, state.mMaxPoleLength);
    }
    const COORD3 c = (flags & VIEW_COLLISION_PIVOT) ? state.mCollisionPivot : state.mPivot;
    const float cosPitch = std::cos(state.mPitch);
    // Heading 0 and pitch 0 put the camera at +z from the pivot, a heading of 90 degrees at +x,
    // and a positive pitch raises it. With a length of 3, the first case is the pivot plus
    // (0,0,3).
    view.SetPosition(
        c +
        COORD3(cosPitch * std::sin(state.mHeading), std::sin(state.mPitch), cosPitch * std::cos(state.mHeading)) * d);
    view.LookAt(c);
    // Roll comes after LookAt and turns only the up vector about the look, so the pivot stays in
    // the centre.
    if (state.mRoll != 0.0f) view.mUp = Turn(view.mUp, view.mLook, state.mRoll);
    view.MarkMoved();
}

void cCameraLogicEvaluator::BlendStep(tCameraBlend& blend, const cCameraView& from, const cCameraView& to,
                                      cCameraView& view, float dt) {
    blend.mElapsed += dt;
    // 0.1 of a 0.5 second blend gives 0.2, which BlendWeight then shapes. The clamp stops a long
    // frame from overshooting the end.
    const float t = blend.mDuration > 0.0f ? std::clamp(blend.mElapsed / blend.mDuration, 0.0f, 1.0f) : 1.0f;
    view.Interpolate(from, to, BlendWeight(t));
    if (blend.mLevelHorizon) LevelHorizon(view);
}

void cCameraLogicEvaluator::LevelHorizon(cCameraView& view) {
    // The side vector's height; rounding can carry it a hair past 1, where asin has no value.
    const float height = std::clamp(view.mLook.z * view.mUp.x - view.mLook.x * view.mUp.z, -1.0f, 1.0f);
    // Turns up about the look until the side vector lies level. With look (0,0,-1) and up
    // (0.5,0.866,0) the height is -0.5, the angle -30 degrees, and up becomes (0,1,0).
    view.mUp = Turn(view.mUp, view.mLook, std::asin(height));
    view.mMatrixValid = 0;
}

void cCameraLogicEvaluator::CopyTo(cCameraRecord& record) const {
    // The whole record is overwritten by the assignment, so its camera pointer is saved and put
    // back; it belongs to the receiver, not to this view.
    cBaseCam* kept = record.mCamera;
    record = mView;
    record.mCamera = kept;
}
