// The zombie ragdoll slots' world, and the ragdoll seams of the broadcast handlers, the pushables and
// the collision listener answered from the zombie's ragdoll.
#include "source/common/ai/gameservices/zombieragdollservices.h"

#include <cmath>

#include "library/physicslib/common/ragdollphysicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Answers the ragdoll slots from one process-wide object that reads whichever scene was installed
// last, and gives the handlers, pushables and collision listener their view of a zombie's ragdoll.
// A ragdoll is either pending, waiting to be set going, or already running, and the launch and
// touch paths turn on that difference. Those paths activate the ragdoll first and then ask for the
// ragdoll state, except on a frozen zombie. The scene may be absent, so each lookup through it
// falls back to a neutral answer.
cGameZombieRagdollServices gServices;

// The three get-up keys a knocked-down zombie waits in with its ragdoll pending.
constexpr uint32_t PENDING_GETUP_KEYS[] = {0xA4F344B0, 0xC7972E05, 0xCADD026D};

// A null zombie and a zombie without a ragdoll give the same null, so callers need a single check
// for both.
cZombieRagdoll* RagdollOf(const cZombieInfo* zombie) { return zombie != nullptr ? zombie->GetRagdoll() : nullptr; }

}  // namespace

void InstallZombieRagdollServices(cScene& scene) {
    // The scene is set before the object is registered, so the slots do not reach it without one.
    // Installing again simply moves the same object to the new scene.
    gServices.mScene = &scene;
    SetZombieRagdollServices(&gServices);
}

void RemoveZombieRagdollServices() {
    // The reverse order of the install: unregistered first, and only then is the scene forgotten.
    SetZombieRagdollServices(nullptr);
    gServices.mScene = nullptr;
}

int32_t cGameZombieRagdollServices::GetCurrentMiniGame() {
    // The down states' services are asked with this scene, so the ragdolls and the down states
    // work from one answer.
    return GetZombieDownStateServices().GetCurrentMiniGame(mScene);
}

bool cGameZombieRagdollServices::IsMinigameArenaActive() {
    const cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    return arena != nullptr && arena->IsActive();
}

bool cGameZombieRagdollServices::MiniGameListsZombie(cZombieInfo* zombie) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    // A missing manager reads as MINIGAME_NONE, so the lookup through minigames runs only when the
    // manager exists and the elkhorn is the current game.
    const auto* elkhorn = type == cMiniGameElkhorn::TYPE ? dynamic_cast<const cMiniGameElkhorn*>(minigames->GetMiniGameByType(type)) : nullptr;
    return elkhorn != nullptr && zombie != nullptr && elkhorn->IsTracked(zombie->GetZombieIndex());
}

bool cGameZombieRagdollServices::ProbeGround(cZombieInfo* zombie, bool allowMisses) {
    return zombie != nullptr && zombie->IsRestingOnGround(allowMisses);
}

void cGameZombieRagdollServices::Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // Without a scene, AI manager or broadcast manager the event is dropped silently; the caller
    // is not told.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, sourceFile, line);
}

void* cGameZombieRagdollServices::GetRollable(cPhysicsObject* object) {
    // Each step from physics object to prop to extension may come up empty, and the result is then
    // null. The pointer goes out as void*, so the receiver must cast it back to exactly the type
    // AsRollable returns.
    cDynamicProp* prop = object != nullptr ? GetOwningProp(object) : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsRollable() : nullptr;
}

void cGameZombieRagdollServices::StoreRagdollSpeed(cZombieInfo* zombie, float speed) {
    if (zombie != nullptr && zombie->GetUpdateInfo() != nullptr) zombie->GetUpdateInfo()->mSpeed = speed;
}

bool cGameZombieRagdollServices::GetPropNodeMatrix(cDynamicProp* prop, int32_t, MATRIX44& out) {
    // The prop's own frame stands for its nodes until props carry their node matrices.
    if (prop == nullptr) return false;
    out = prop->GetWorldMatrix();
    return true;
}

bool cGameZombieRagdollServices::GetActorBoneMatrix(const tActorHandle& handle, int32_t bone, MATRIX44& out) {
    cGameActor* actor = handle.Get();
    if (actor == nullptr || !actor->IsActive()) return false;
    // The bone is first turned into an index of this actor's skeleton, then looked up in its pose.
    // On failure out keeps what the caller had in it.
    const MATRIX44* matrix = actor->FindBoneMatrix(actor->FindBoneIndex(bone));
    if (matrix == nullptr) return false;
    out = *matrix;
    return true;
}

float cGameZombieRagdollServices::Random(float max) { return GetZombieDownStateServices().RandomFloat(max); }

void cGameZombieRagdollServices::OnRagdollStarted(cZombieInfo* zombie) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr || zombie == nullptr) return;
    tZombieAudioSource source;
    // Both positions get the same value, so the source shows no movement between them.
    source.mPosition = source.mPreviousPosition = zombie->GetPosition();
    source.mBodyType = zombie->mBodyType;
    source.mGasZombie = zombie->IsGasZombie();
    const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
    COORD3 velocity = zombie->GetUpdateInfo() != nullptr ? zombie->GetUpdateInfo()->mBodyVelocity : COORD3();
    // A push still waiting to be applied replaces the body's own velocity, since it has not
    // reached the body yet. With a body velocity of (1, 0, 0) and a pending push of (0, 5, 0), the
    // cry gets (0, 5, 0).
    if (ragdoll != nullptr && ragdoll->mPushPending) velocity = ragdoll->mPush;
    av->PlayZombieDeathCry(source, velocity);
}

// Moves the ragdoll as one rigid piece: each body keeps its offset from the pivot, turned by the
// rotation, and is set down around the point. With no turn, a pivot at (1, 0, 0), a body at (3, 0,
// 0) and a point at (10, 0, 0), the offset is (2, 0, 0) and the body lands at (12, 0, 0).
void PlaceZombieRagdoll(cZombieInfo& zombie, const QUAT& rotation, const COORD3& point) {
    cZombieRagdoll* ragdoll = zombie.GetRagdoll();
    physics::cRagdollInstance* kit =
        ragdoll != nullptr && ragdoll->mRagdoll != nullptr ? ragdoll->mRagdoll->GetRagdoll() : nullptr;
    if (kit == nullptr || kit->GetNumBones() <= 0) return;
    // If bone 2 has no body in this ragdoll, body 0 serves as the pivot, and the point is where
    // that body lands instead.
    const int32_t pivotBody = ragdoll->mRagdoll->MapBone(2);
    // Copied before the loop, because the loop moves the pivot body as well; reading it afresh
    // would shift the reference for the bodies after it.
    const physics::tVector pivot = physics::GetTransform(kit->GetBody(pivotBody >= 0 ? pivotBody : 0)).position;
    const MATRIX44 turn = MATRIX44::FromQuatTranslation(rotation, COORD3(0.0f, 0.0f, 0.0f));
    for (int32_t j = 0; j < kit->GetNumBones(); ++j) {
        physics::cBody* body = kit->GetBody(j);
        const physics::tTransform at = physics::GetTransform(body);
        const COORD3 offset = turn.TransformVector(
            COORD3(at.position.x - pivot.x, at.position.y - pivot.y, at.position.z - pivot.z));
        // The turn is added to the body's present rotation, not put in its place, so calling twice
        // with the same rotation turns the ragdoll twice.
        const QUAT turned = QUAT::Multiply(rotation, QUAT(at.rotation.x, at.rotation.y, at.rotation.z, at.rotation.w));
        physics::SetTransform(body, physics::tTransform{{point.x + offset.x, point.y + offset.y, point.z + offset.z},
                                                        {turned.x, turned.y, turned.z, turned.w}});
    }
}

// ---- The broadcast handlers' ragdoll seams ----

int32_t cGameHandlerServices::GetRagdollState(const cZombieInfo* zombie) {
    const cZombieRagdoll* ragdoll = RagdollOf(zombie);
    // -1 stands for no ragdoll.
    return ragdoll != nullptr ? ragdoll->mState : -1;
}

bool cGameHandlerServices::StartRagdoll(cZombieInfo* zombie) {
    if (zombie == nullptr) return false;
    zombie->StartRagdoll(0, 0, true);
    // Success is read from the ragdoll being there afterwards, so one the zombie already had
    // counts as well.
    return zombie->GetRagdoll() != nullptr;
}

bool cGameHandlerServices::IsRagdollPinned(const cZombieInfo* zombie) {
    const cZombieRagdoll* ragdoll = RagdollOf(zombie);
    // A joint that is only pending counts as a pin too, so the answer is already true before the
    // joint is made.
    return ragdoll != nullptr && (ragdoll->mBoneBody != nullptr || ragdoll->mPointBody != nullptr ||
                                  ragdoll->mJoint != nullptr || ragdoll->mJointPending);
}

void cGameHandlerServices::ReleaseRagdoll(cZombieInfo* zombie) {
    if (zombie != nullptr) zombie->ReleaseRagdoll();
}

void cGameHandlerServices::PinRagdollBone(cZombieInfo* zombie, int32_t bone, cDynamicProp* prop, const COORD3& point,
                                          float time) {
    cZombieRagdoll* ragdoll = RagdollOf(zombie);
    // Pinning does not start a ragdoll; without one, or without a prop, the request is dropped.
    if (ragdoll == nullptr || prop == nullptr) return;
    // A pin at the node itself holds the bone to the node; any other point holds it there.
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f)
        ragdoll->PinToPropBone(prop, time, bone, cZombieRagdoll::DEFAULT_PROP_NODE);
    else
        ragdoll->PinToPoint(prop, time, bone, cZombieRagdoll::DEFAULT_PROP_NODE, point);
    ragdoll->Activate();
}

void cGameHandlerServices::LaunchRagdoll(cZombieInfo* zombie, const tZombieLaunch& launch) {
    cZombieRagdoll* ragdoll = RagdollOf(zombie);
    if (ragdoll == nullptr) return;
    ragdoll->mPush = launch.mVector;
    // Decided before Activate, so that the choice rests on the state in which the launch found the
    // ragdoll.
    ragdoll->mPushPending = ragdoll->mState == cZombieRagdoll::STATE_PENDING;
    ragdoll->Activate();
    // A pending ragdoll gets its launch through mPush, so the impulse is applied directly only to
    // one that was already past pending.
    if (ragdoll->mRagdoll != nullptr && !ragdoll->mPushPending) {
        // The hit part is mapped to a bone and the bone to a body of this ragdoll. When there is
        // no hit part or no matching body, the value is negative and the impulse goes to the
        // ragdoll as a whole, without a hit point.
        const int32_t bone = launch.mHitPart >= 0 ? ragdoll->mRagdoll->MapBone(RagdollPartToBone(launch.mHitPart)) : -1;
        if (bone >= 0)
            ragdoll->mRagdoll->ApplyPointImpulseToBone(launch.mVector, launch.mHitPoint, bone);
        else
            ragdoll->mRagdoll->ApplyLinearImpulse(launch.mVector);
    }
    // A blast source's launch pushes the zombies the flung body meets.
    zombie->SetBlastLaunch(launch.mLauncher, false);
    // A frozen zombie still gets the push and the blast launch, but keeps its desired state.
    if (!zombie->IsFrozen()) zombie->SetDesiredState(ZOMBIESTATE_RAGDOLL, false);
}

void cGameHandlerServices::NoteZombieStuckToWeapon(cGameActor* holder, cZombieInfo* zombie) {
    if (holder == nullptr || zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return;
    // The holder is recorded with the angle already stored, so the impale angle does not change
    // here.
    zombie->SetImpaledBy(holder, zombie->GetUpdateInfo()->mImpaleAngle);
}

void cGameHandlerServices::NoteWeaponStuckInZombie(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mImpaling = true;
}

// ---- The pushables' ----

bool cGamePushableServices::HasRagdoll(const cZombieInfo& zombie) { return zombie.GetRagdoll() != nullptr; }

void cGamePushableServices::PlaceRagdoll(cZombieInfo& zombie, const QUAT& rotation, const COORD3& point) {
    PlaceZombieRagdoll(zombie, rotation, point);
}

// ---- The collision listener's ----

bool cGameWorldCollisionServices::HasPendingRagdoll(void* zombie) {
    // The cast is unchecked: the listener must pass a cZombieInfo pointer or null.
    const auto* record = static_cast<const cZombieInfo*>(zombie);
    const cZombieRagdoll* ragdoll = RagdollOf(record);
    // A ragdoll that is past pending, or a zombie without a physics proxy, is ruled out before the
    // animation is looked at.
    if (ragdoll == nullptr || ragdoll->mState != cZombieRagdoll::STATE_PENDING || record->mPhysicsProxy == nullptr)
        return false;
    const uint32_t key = record->GetUpdateInfo()->mCurrentAnimation;
    // Being pending is not enough: the zombie must also be playing one of the listed get-up keys.
    for (uint32_t pending : PENDING_GETUP_KEYS)
        if (key == pending) return true;
    return false;
}

void cGameWorldCollisionServices::MarkRagdollTouched(void* zombie) {
    auto* record = static_cast<cZombieInfo*>(zombie);
    cZombieRagdoll* ragdoll = RagdollOf(record);
    // This also covers a null zombie, because RagdollOf returns null for it, so record can be used
    // below.
    if (ragdoll == nullptr) return;
    // The waiting ragdoll was readied for this: the touch only has to set it going.
    ragdoll->Activate();
    if (!record->IsFrozen()) record->SetDesiredState(ZOMBIESTATE_RAGDOLL, false);
}
