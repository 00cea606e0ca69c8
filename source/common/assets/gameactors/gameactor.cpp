// The least of the actor classes: what the actor manager, the formation and the dispatch drive.
#include "source/common/assets/gameactors/gameactor.h"

#include <new>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"

void cHumanStatusInfo::Reset() {
    mParent = nullptr;
    mPendingAnimRequest = 0;
    mVehicle = nullptr;
    mStartedState = 0;
    mItemActionId = NO_ITEM_ACTION;
    mItemActionState = NO_ANIM_STATE;
    mItemActionPending = false;
    mItemAction = nullptr;
    mTransitionFlag = false;
}

const tItemAction* cHumanStatusInfo::GetCurrentItemAction(bool remote) const {
    if (mItemAction != nullptr) return mItemAction;
    if (remote || mCurrentAction < 0) return nullptr;
    return GetItemAction(mHeldItem, mCurrentAction);
}

void cHumanStatusInfo::StartState(int32_t state, const COORD3&, float, int32_t blend, int32_t priority) {
    mStartedState = state;
    mStartedBlend = blend;
    mStartedPriority = priority;
}

void cHumanStatusInfo::TakeHit(const tHitInfo& hit) {
    ++mHitsTaken;
    mLastHitDamage = hit.mDamage;
    mLastHitType = hit.mHitType;
}

void cHumanStatusInfo::ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source) {
    ++mKnockbacks;
    mKnockbackHeading = heading;
    mKnockbackValues[0] = first;
    mKnockbackValues[1] = second;
    mKnockbackDamage = damage;
    mKnockbackSource = source;
}

// Actors join the scene's list of kind 2.
cGameActor::cGameActor(cScene* scene) : cSceneObject(scene, 2), mGameScene(scene) {
    for (int32_t i = 0; i < NUM_ANIM_CONTROLLERS; ++i) {
        // The build kind that gives the main controller four layers comes with the actor's own
        // creation; until then every actor is built with two.
        mControllers[i] = new (MAP_ANIMATION_CORE, 0, MEM_PERM)
            cAnimStateController(MakeActorControllerDesc(this, i, 0));
    }
    mPoser = CreateAnimationPoser(nullptr);
    if (mPoser != nullptr) mPoser->AllocateJoints(JOINTS_PER_ACTOR, MEM_PERM);
}

cGameActor::~cGameActor() {
    for (cAnimStateController*& controller : mControllers) {
        delete controller;
        controller = nullptr;
    }
    ReleaseAnimationPoser(mPoser);
}

bool cGameActor::UsesHeapRecords() const {
    if (mPoser && mPoser->OwnsJoints()) return true;
    for (cAnimStateController* controller : mControllers) {
        if (controller && controller->WorkspacesFromHeap()) return true;
    }
    return false;
}

void cGameActor::ResetActor() {
    mStatusInfo.Reset();
    mController = cActorController{};
    mHeading = 0.0f;
    mPlaced[0] = mPlaced[1] = false;
}

void cGameActor::Update(float dt) {
    const bool paused = mAnimationPause > 0.0f;
    if (paused) mAnimationPause = mAnimationPause > dt ? mAnimationPause - dt : 0.0f;
    ++mUpdateCount;
    mLastUpdateSerial = ++sUpdateSerial;
    if (!paused) UpdateAnimControllers(dt);
    TraceServiceCall("cGameActor::Update");
}

void cGameActor::UpdateAnimControllers(float dt) {
    mActiveAnimEventCount = 0;
    for (cAnimStateController* controller : mControllers) {
        if (controller == nullptr) continue;
        controller->Update(dt);
        const cActiveAnimEventList& events = controller->GetActiveEvents();
        for (int32_t i = 0; i < events.GetCount() && mActiveAnimEventCount < MAX_ACTIVE_ANIM_EVENTS; ++i)
            mActiveAnimEvents[mActiveAnimEventCount++] = events.Get(i).mEvent->mNameOrNumber;
    }
}

void cGameActor::Render(void*) { ++mRenderCount; }
void cGameActor::PreRender(void*) {}
void cGameActor::SetDormant(bool dormant) { mDormant = dormant; }
void cGameActor::PostUpdate(float) {}

void cGameActor::SendMessage(int32_t message, int32_t argument) {
    mLastMessage[0] = message;
    mLastMessage[1] = argument;
}

void cGameActor::SyncPhysicsProxy() {
    if (mProxy == nullptr) return;
    const COORD3 up(0.0f, 1.0f, 0.0f);
    const QUAT heading = QUAT::FromAxisAngle(up, mHeading, false);
    const int32_t mode = mStatusInfo.mBodyMode;
    if (mode == cHumanStatusInfo::BODY_MODE_BODY_LEADS || mode == cHumanStatusInfo::BODY_MODE_ACTOR_LEADS) {
        if (mBodyObject == nullptr) return;
        if (mode == cHumanStatusInfo::BODY_MODE_BODY_LEADS) {
            mProxy->SetPosition(mBodyObject->GetPosition() - up * BODY_PROXY_LIFT - up * mProxy->GetShapeOffset());
        } else {
            mBodyObject->SetPosition(GetPosition());
            mBodyObject->SetRotation(heading);
            mProxy->SetPosition(mBodyObject->GetPosition());
        }
        mProxy->SetRotation(mBodyObject->GetRotation());
        return;
    }
    const int32_t state = mProxy->GetShapeIndex();
    if (state == PROXY_STATE_UNSYNCED) return;
    COORD3 grounded;
    mProxy->ProjectOntoGround(grounded, GetPosition(), mHeading);
    if (state == PROXY_STATE_CRAWL) {
        // A crawling proxy takes its new place and turn in one step.
        mProxy->SetTransform(MATRIX44::FromQuatTranslation(heading, grounded));
        return;
    }
    mProxy->SetPosition(grounded);
    mProxy->SetRotation(heading);
}

void cGameActor::DisableProxy(bool disable) {
    if (mProxy == nullptr || !disable) return;
    mProxy->SetMotionType(MOTION_KEYFRAMED);
    mProxy->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    mProxy->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    mProxy->mMask = 0;
    mProxy->UpdateCollisionFilter(false);
}

void cGameActor::BeginMultiplayerSwitch() {
    mMultiplayerSwitch = true;
    DisableProxy(true);
}

void cGameActor::RenderSecondPass(void*) {}
void cGameActor::RenderOverlays(void*) {}

bool cGameActor::IsSurvivorNPC() const {
    return IsNPC() && mSpawnCharacter != nullptr && mSpawnCharacter->mNPCType == cNPCItem::NPC_TYPE_SURVIVOR;
}

void cGameActor::SetSpawnCharacter(cNPCItem* character) {
    mSpawnCharacter = character;
    SetDormant(character == nullptr);
    if (character) {
        const float* scale = character->mScaleFactors;
        SetScale(COORD3(scale[0], scale[1], scale[2]));
        mLocalPlayerAtSpawn = mGameScene ? mGameScene->GetLocalUserPlayer() : 0;
    } else {
        SetScale(COORD3(1.0f, 1.0f, 1.0f));
        mLocalPlayerAtSpawn = 0;
    }
}

void cGameActor::InvalidateSurroundings() { mSurroundingsTimer -= SURROUNDINGS_INVALIDATE_SECONDS; }

void cGameActor::RebuildPhysicsProxy(int32_t) {}

void cGameActor::ResetAnimControllers() {
    for (cAnimStateController* controller : mControllers) {
        if (controller) controller->Reset();
    }
}

void cGameActor::ClearControllerInputs() {
    for (cAnimStateController* controller : mControllers) {
        if (controller) controller->ClearInputs();
    }
}

cPlayerActor::cPlayerActor(cScene* scene, int32_t, int32_t playerIndex) : cGameActor(scene) {
    mIndex = playerIndex;
    mRole = ROLE_NONE;
}

void cPlayerActor::ResetPlayer(int32_t playerIndex) {
    ResetActor();
    mIndex = playerIndex;
}

cNPCActor::cNPCActor(cScene* scene, int32_t, const void*, const void*, const void*, int32_t) : cGameActor(scene) {
    mRole = ROLE_NPC;
}
