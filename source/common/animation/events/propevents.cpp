// Prop and attachment events: what each sends, and the rules that decide drops, throws and bones.
#include "source/common/animation/events/propevents.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Attach values of the player-attach event.
constexpr int32_t ATTACH_TAKE = 0;
constexpr int32_t ATTACH_DROP = 4;
constexpr int32_t ATTACH_HAND_OVER = 8;
constexpr float RELEASED = -1.0f;

cStringName& BoneNameScratch() {
    static cStringName text;
    return text;
}

// The item kind of a held prop and whether it fits the inventory: the item lookups of the props give
// neither yet, so a prop reads as one without a kind that does not fit.
int32_t ItemKindOf(const cDynamicProp* prop) { return prop != nullptr && prop->mItemDef != nullptr ? 0 : -1; }
bool FitsInventory(const cDynamicProp*) { return false; }

}  // namespace

// ---- cAttachEvent ----

void cAttachEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("AttachNPC", ANIM_PROPERTY_BOOL, &mAttachNPC);
}

void cAttachEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (!mAttachNPC) {
        // The prop the actor reaches for; pushables, pick-up copies and pickup remarks come with the
        // player interface and the audio of the player (player character).
        cDynamicProp* prop = status.mPendingPickup;
        if (prop != nullptr && !prop->IsHeldOrAttached()) {
            cPlayerAttachToObjectDataBroadcastEvent take;
            take.Set(actor, prop, ATTACH_TAKE, true);
            animevents::SendFromActor(actor, take, __FILE__, __LINE__);
        }
    } else if (cGameActor* survivor = status.mInteractionSurvivor) {
        cAttachToNPCBroadcastEvent attach;
        attach.Set(actor, survivor, false, false);
        animevents::SendFromActor(actor, attach, __FILE__, __LINE__);
    }
    status.mAnimEvents.mReleaseTimer = RELEASED;
}

// ---- cDropPropEvent ----

void cDropPropEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("LargeBoxOnly", ANIM_PROPERTY_BOOL, &mLargeBoxOnly);
    RegisterAnimProperty("NonInventoryableOnly", ANIM_PROPERTY_BOOL, &mNonInventoryableOnly);
    RegisterAnimProperty("HeavyLanding", ANIM_PROPERTY_BOOL, &mHeavyLanding);
}

bool cDropPropEvent::ShouldDrop(bool player, int32_t itemKind, bool fitsInventory) const {
    if (!player) return true;
    if (mHeavyLanding && itemKind >= 0) {
        if (itemKind == 2 || itemKind == 5 || itemKind == 6) return true;
        if (!fitsInventory) return true;
    }
    return (mLargeBoxOnly && itemKind == LARGE_BOX_KIND) || (mNonInventoryableOnly && !fitsInventory);
}

void cDropPropEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    if (!ShouldDrop(actor->mRole == ROLE_PLAYER, ItemKindOf(held), FitsInventory(held))) return;
    cPlayerAttachToObjectDataBroadcastEvent drop;
    drop.Set(actor, held, ATTACH_DROP, true);
    animevents::SendFromActor(actor, drop, __FILE__, __LINE__);
}

// ---- cAttachPropToNPCEvent ----

void cAttachPropToNPCEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cGameActor* survivor = status.mInteractionSurvivor;
    cDynamicProp* held = status.GetHeldObject();
    if (survivor == nullptr || held == nullptr) return;
    // The survivor's say in what it accepts comes with the NPC status info; until then it takes it.
    cPlayerAttachToObjectDataBroadcastEvent handOver;
    handOver.SetKind1(survivor, actor, held, ATTACH_HAND_OVER);
    animevents::SendFromActor(actor, handOver, __FILE__, __LINE__);
}

// ---- cReleaseEvent ----

void cReleaseEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("Throw", ANIM_PROPERTY_BOOL, &mThrow);
    RegisterAnimProperty("OverrideThrowCharacteristics", ANIM_PROPERTY_BOOL, &mOverrideThrowCharacteristics);
    RegisterAnimProperty("ThrowForce", ANIM_PROPERTY_FLOAT, &mThrowForce);
    RegisterAnimProperty("ThrowAngle", ANIM_PROPERTY_FLOAT, &mThrowAngle);
    RegisterAnimProperty("ReleaseNPC", ANIM_PROPERTY_BOOL, &mReleaseNPC);
    RegisterAnimProperty("DestroyOnRelease", ANIM_PROPERTY_BOOL, &mDestroyOnRelease);
}

COORD3 cReleaseEvent::ThrowVelocity(const COORD3& forward, float force, float angleDegrees) {
    const float lift = std::tan(angleDegrees * DEGREES_TO_RADIANS);
    return COORD3(force * forward.x, force * (forward.y + lift), force * forward.z);
}

bool cReleaseEvent::AimedThrowElevation(float speed, float gravity, float r, float h, float* elevation) {
    const float v = std::fmin(std::fmax(speed, 1.0f), 1000.0f);
    const float gr = gravity * r;
    if (!(std::fabs(gr) > 1.0e-6f)) return false;
    const float v2 = v * v;
    const float q = v2 * v2 - gr * gr + 2.0f * gravity * h * v2;
    if (!(q > 0.0f)) return false;
    *elevation = std::atan((v2 - std::sqrt(q)) / gr);
    return true;
}

void cReleaseEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (mReleaseNPC) {
        if (cGameActor* survivor = status.mInteractionSurvivor) {
            cAttachToNPCBroadcastEvent release;
            release.SetKind1(actor, survivor);
            animevents::SendFromActor(actor, release, __FILE__, __LINE__);
        }
    } else if (cDynamicProp* held = status.GetHeldObject()) {
        if (mThrow) {
            status.mAnimEvents.mThrowPending = false;
            // The items' own throw speeds and angles and the aimed throw come with the weapon items
            // (combat and weapons); until then every throw uses the event's force and angle.
            cPropThrownBroadcastEvent thrown;
            thrown.mProp = held;
            thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
            thrown.mThrower.mActor = actor;
            if (held->mTransform != nullptr) thrown.mPosition = held->mTransform->mPosition;
            thrown.mVelocity = ThrowVelocity(actor->GetObjectForwardVector(), mThrowForce, mThrowAngle);
            animevents::SendFromActor(actor, thrown, __FILE__, __LINE__);
        } else {
            cPlayerAttachToObjectDataBroadcastEvent drop;
            drop.Set(actor, held, ATTACH_DROP, true);
            animevents::SendFromActor(actor, drop, __FILE__, __LINE__);
        }
    }
    status.mAnimEvents.mReleaseTimer = RELEASED;
}

// ---- cSpawnDynamicPropEvent ----

void cSpawnDynamicPropEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    BoneNameScratch() = cStringName::Empty();
    RegisterAnimProperty("PropName", ANIM_PROPERTY_STRING, &mPropName);
    RegisterAnimProperty("BoneName", ANIM_PROPERTY_STRING, &BoneNameScratch());
    RegisterAnimProperty("UseRotation", ANIM_PROPERTY_BOOL, &mUseRotation);
}

bool cSpawnDynamicPropEvent::Finish() {
    cStringName& scratch = BoneNameScratch();
    if (scratch.GetLength() > 0) mBone = ParseBoneName(scratch.GetText());
    scratch = cStringName::Empty();
    return true;
}

const char* cSpawnDynamicPropEvent::SpawnedItemName(const char* propName) {
    return std::strcmp(propName, "WingManQueen") == 0 ? "WingmanBee" : propName;
}

cDynamicProp* cSpawnDynamicPropEvent::Spawn(cScene* scene, const char* name, const COORD3& position,
                                            const QUAT& rotation) const {
    cEnvironmentManager* environment = animevents::EnvironmentOf(scene);
    if (environment == nullptr || name[0] == '\0') return nullptr;
    tPropSpawnRequest request;
    request.Set(name, position, 0, 0);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    if (id < 0) return nullptr;
    animevents::CountSpawn();
    cProp* made = environment->GetPropByInstanceId(id);
    cDynamicProp* prop = made != nullptr && made->IsDynamic() ? static_cast<cDynamicProp*>(made) : nullptr;
    if (prop != nullptr && mUseRotation) prop->SetRotation(rotation);
    return prop;
}

void cSpawnDynamicPropEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    COORD3 position(0.0f, 0.0f, 0.0f);
    QUAT rotation;
    if (mBone != NUM_BONE_SLOTS) {
        const int32_t index = actor->FindBoneIndex(mBone);
        if (index >= 0 && index < actor->GetNumBones()) {
            MATRIX44 bone;
            actor->GetObjectNodeWorldMatrix(bone, index, false, 0);
            position = bone.GetTranslation();
            rotation = bone.ToQuat();
        }
    }
    const char* name = SpawnedItemName(mPropName.GetText());
    cDynamicProp* prop = Spawn(animevents::SceneOf(actor), name, position, rotation);
    if (prop == nullptr || name == mPropName.GetText() || prop->GetExtension() == nullptr) return;
    // The queen's bee serves the actor that called it: its player sees it on layer 2.
    if (prop->mControl != nullptr) SetRenderLayerBits(*prop->mControl, actor->GetPlayerIndex(), 2, false);
    cQueenBeeBehaviourChangeBroadcastEvent change;
    change.Set(prop, actor);
    animevents::SendFromActor(actor, change, __FILE__, __LINE__);
}

void cSpawnDynamicPropEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie == nullptr || !zombie->IsLocallyOwned()) return;
    COORD3 position = zombie->GetPosition();
    position.y += ZOMBIE_SPAWN_RAISE;
    cDynamicProp* prop = Spawn(animevents::SceneOf(zombie), mPropName.GetText(), position, QUAT());
    if (prop == nullptr || std::strcmp(mPropName.GetText(), "QueenBee") != 0 || prop->mControl == nullptr) return;
    // A gas zombie's queen also changes her behaviour by a tuning height of the combat settings
    // (combat and weapons); the zombie's owner (nobody counting as player 0) sees her on layer 1.
    const int32_t owner = zombie->GetOwner();
    SetRenderLayerBits(*prop->mControl, owner == CONTROL_NOBODY_PLAYER ? 0 : owner, 1, false);
}

void cReleaseEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    // Only the zombie's owner lets its prop go, so that the peers do not send it again.
    tZombieBodyPart* body = zombie != nullptr ? zombie->mBodyPart : nullptr;
    if (body == nullptr || body->mHeldProp == nullptr || !zombie->IsLocallyOwned()) return;
    cZombieInteractWithObjectBroadcastEvent release;
    release.mAction = 1;
    release.mZombie = zombie;
    release.mProp = body->mHeldProp;
    animevents::SendFromScene(animevents::SceneOf(zombie), release, __FILE__, __LINE__);
}

// ---- cPutOnClothingEvent ----

void cPutOnClothingEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const COORD3& p = actor->GetPosition();
    status.SetAnimRequest(CLOTHING_POSE_STATE, nullptr, status.GetHeldObject(), 0, p.x, p.y, p.z, actor->GetHeading(),
                          0);
}

// ---- cSwitchPropBoneEvent ----

void cSwitchPropBoneEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("PropBoneType", ANIM_PROPERTY_STRING, &mPropBoneType);
    RegisterAnimProperty("Locator", ANIM_PROPERTY_STRING, &mLocator);
    RegisterAnimProperty("ResetOnExit", ANIM_PROPERTY_BOOL, &mResetOnExit);
}

bool cSwitchPropBoneEvent::Finish() {
    mBone = ParseBoneName(mPropBoneType.GetText());
    mLocatorType = GetLocatorTypeFromName(mLocator.GetText());
    return mBone != NUM_BONE_SLOTS && mLocatorType != 0;
}

namespace {

void MoveToBone(cHumanStatusInfo& status, cDynamicProp* prop, int32_t bone, int32_t locator) {
    prop->mAttachBone = bone;
    prop->mAttachLocatorType = locator;
    if (status.GetHeldObject() == nullptr) return;
    // Stored again so that the prop moves to the hold slot of its new bone.
    status.ReleaseHeldObject(prop);
    status.SetHeldObjectByBone(prop, bone);
}

}  // namespace

void cSwitchPropBoneEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* prop = status.GetHeldObject();
    if (prop == nullptr && status.GetCurrentAnimState() == PICKUP_STATE) prop = status.mPendingPickup;
    if (prop != nullptr) MoveToBone(status, prop, mBone, mLocatorType);
}

void cSwitchPropBoneEvent::OnActorLoseFocus(cGameActor* actor) const {
    if (!mResetOnExit || !animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The item's own attach bone and default locator come with the item lookups (props); the prop
    // goes back to the right-hand prop bone.
    if (cDynamicProp* prop = status.GetHeldObject()) MoveToBone(status, prop, BONE_RIGHT_HAND_PROP, 0);
}
