// The carried-prop family: keyed states and timers, props stuck on zombies, breaking into pieces
// and the part mask.
#include "source/common/ai/environmentmanager/portableprop.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// gServices starts at the default object and SetGameObjectServices turns null back into it, so the
// pointer is never null and GetGameObjectServices can answer a reference without a test.
cGameObjectServices gDefaultServices;
cGameObjectServices* gServices = &gDefaultServices;

// The same bound guards the array index and the shift 1u << key; a negative key would break both.
bool IsKey(int32_t key) { return key >= 0 && key < cPortableProp::NUM_KEYS; }

}  // namespace

// The pointer is kept and not owned: an installed object must live until another one, or null for
// the defaults, is set.
void SetGameObjectServices(cGameObjectServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cGameObjectServices& GetGameObjectServices() { return *gServices; }

void cGameObjectServices::Broadcast(cDynamicProp& prop, cBroadcastEvent& event) {
    // A prop for which IsPropSerialising holds announces nothing. The event is also dropped
    // silently when the scene, its AI manager or the broadcast manager is absent, and callers get
    // no answer that tells them so.
    if (IsPropSerialising(prop)) return;
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, "portableprop", __LINE__);
}

// The registry is a member of the scene's zombie manager, so this is a borrowed address. It is
// null without a scene or zombie manager, and the attach and detach methods go on without the
// registry then.
cZombiePropRegistry* cGameObjectServices::GetZombiePropRegistry(cDynamicProp& prop) {
    cZombieManager* zombies = prop.mScene != nullptr ? prop.mScene->GetZombieManager() : nullptr;
    return zombies != nullptr ? &zombies->GetPropRegistry() : nullptr;
}

// A hit that reaches no AI manager counts as not processed; any nonzero answer of the manager
// becomes true.
bool cGameObjectServices::ProcessHit(cDynamicProp& prop, tHitInfo& hit) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr && ai->ProcessHit(hit) != 0;
}

// False also stands for a missing AI manager. SpawnPieces asks this for the loose debris and also
// for pieces that are copies of the broken prop itself.
bool cGameObjectServices::CanCreateDebris(cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr && ai->CanCreateDebris();
}

// The draws for left-out meshes and for scatter in this file come through here, so an installed
// service that overrides it decides how a break falls out.
uint32_t cGameObjectServices::Random() { return Rand(0); }

// The linked prop counts as the next state only while it is hidden. Expire then announces a swap
// in place of the ordinary end.
bool cGameObjectServices::HasStateToSwap(const cDynamicProp& prop) {
    const cDynamicProp* linked = prop.GetLinked();
    return linked != nullptr && linked->IsHidden() != 0;
}

// Null comes back for a null prop, a prop without an extension and an extension of another family,
// so callers need just one test.
cPortableProp* GetPortableProp(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPortableProp() : nullptr;
}

// ---- Portable prop ----

int32_t cPortableProp::GetNumMeshes() const {
    const cTransModel* model = mOwnerProp != nullptr ? mOwnerProp->mModelInstance : nullptr;
    return model != nullptr ? model->GetNumMeshes() : 0;
}

void cPortableProp::SetMeshIndexToEnable(int32_t index) {
    // An index outside the model becomes -1, which means no mesh. As GetNumMeshes answers 0
    // without a model instance, an index given before the model stands becomes -1 too.
    mMeshIndexToEnable = index >= 0 && index < GetNumMeshes() ? index : -1;
}

// A set bit in the mask shows a mesh, while a set bit in mHiddenMeshes hides one, so the two run
// opposite. With mask 5 (binary 101) and three parts, meshes 0 and 2 show and mesh 1 hides. Meshes
// at or beyond the count are not touched.
void cPortableProp::ApplyPartMask(uint32_t mask, int32_t partCount) {
    cTransModel* model = mOwnerProp != nullptr ? mOwnerProp->mModelInstance : nullptr;
    // Before the model stands the count waits for it (OnModelReady holds it to the meshes).
    const int32_t meshes = model != nullptr ? GetNumMeshes() : NUM_KEYS;
    // The count may come from a save or a peer, so it is held to the meshes, to NUM_KEYS and to
    // zero: 10 parts on a 6-mesh model give 6, and a negative count gives 0.
    int32_t count = partCount < meshes ? partCount : meshes;
    if (count > NUM_KEYS) count = NUM_KEYS;
    if (count < 0) count = 0;
    // Mask and count are stored before the test for a model, because OnModelReady reads them back
    // to apply them once the model is there.
    mPartMask = mask;
    mPartCount = count;
    if (model == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        // The bit is 64 bits wide because mHiddenMeshes is. Inverting a 32-bit value here would
        // clear the upper half of the hidden mask along with the one bit.
        const uint64_t bit = uint64_t{1} << i;
        if ((mask & (1u << i)) != 0)
            model->mHiddenMeshes &= ~bit;
        else
            model->mHiddenMeshes |= bit;
    }
}

cPortableProp::~cPortableProp() {
    for (tEffectRecord& record : mEffectRecords) record = tEffectRecord();
}

// Accepts kinds 1 to 4 and replaces what the key held. A refused key or kind leaves entry, mask
// and hook untouched and answers false.
bool cPortableProp::SetKeyedState(int32_t key, int32_t value, int32_t kind) {
    if (!IsKey(key) || kind < 1 || kind > 4) {
        dbAssert(0 && "keyed state out of range");
        return false;
    }
    // The hook runs before the write, so GetKeyedState still gives the old entry while it runs.
    OnKeyedStateChanging(key);
    mKeyedStates[key] = {value, kind};
    mKeyedStateMask |= 1u << key;
    return true;
}

bool cPortableProp::ClearKeyedState(int32_t key) {
    if (!IsKey(key)) {
        dbAssert(0 && "keyed state out of range");
        return false;
    }
    // The hook runs here even when the key holds nothing; the answer is false just for a key out
    // of range.
    OnKeyedStateChanging(key);
    mKeyedStates[key] = tKeyedState();
    mKeyedStateMask &= ~(1u << key);
    return true;
}

// The mask bit decides whether a state exists, so a stored value of 0 differs from no state. The
// pointer leads into this object's array and shows whatever a later SetKeyedState writes there.
const cPortableProp::tKeyedState* cPortableProp::GetKeyedState(int32_t key) const {
    return IsKey(key) && (mKeyedStateMask & (1u << key)) != 0 ? &mKeyedStates[key] : nullptr;
}

// A timer is a start time plus a mask bit. Restarting one that already runs moves its start to the
// present clock.
void cPortableProp::RestartKeyedTimer(int32_t key) {
    if (!IsKey(key)) return;
    mKeyedTimerStart[key] = GetClockSeconds();
    mKeyedTimerMask |= 1u << key;
}

void cPortableProp::ClearKeyedTimer(int32_t key) {
    // The start time stays in the array; clearing the bit is what makes IsKeyedTimerRunning answer
    // false.
    if (IsKey(key)) mKeyedTimerMask &= ~(1u << key);
}

bool cPortableProp::IsKeyedTimerRunning(int32_t key) const {
    return IsKey(key) && (mKeyedTimerMask & (1u << key)) != 0;
}

// Needs an owner prop. Without a scene the clock stands at 0, so spans measured from it are 0 as
// well.
float cPortableProp::GetClockSeconds() const {
    return mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
}

// ---- Portable prop: reset, part mask, save and physics ----

namespace {

// The owner's dynamic record says while the prop is stuck on a zombie.
constexpr uint32_t FLAG3_ON_ZOMBIE = 0x200;

cTransModel* OwnerModel(const cDynamicProp* prop) { return prop != nullptr ? prop->mModelInstance : nullptr; }

// A NaN or infinite offset would otherwise pass through FollowAttachPoint into the prop's position
// and its physics body.
bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A rotation from an event normalised; false when it is not finite or has no length.
bool NormaliseRotation(const QUAT& in, QUAT& out) {
    if (!std::isfinite(in.x) || !std::isfinite(in.y) || !std::isfinite(in.z) || !std::isfinite(in.w)) return false;
    const float lengthSq = in.x * in.x + in.y * in.y + in.z * in.z + in.w * in.w;
    // Finite components can still overflow when squared, hence the second finite test. The limit
    // 1e-12 is on the squared length, so rotations shorter than 1e-6 are refused before the
    // division.
    if (!std::isfinite(lengthSq) || lengthSq < 1e-12f) return false;
    const float inverse = 1.0f / std::sqrt(lengthSq);
    // For (0, 0, 0, 2) the squared length is 4 and the factor 0.5, which gives (0, 0, 0, 1). On
    // refusal out is left as it was, and FollowAttachPoint relies on that to keep the old
    // rotation.
    out = QUAT(in.x * inverse, in.y * inverse, in.z * inverse, in.w * inverse);
    return true;
}

// A prop without a definition or name gives an empty string, never null, so IsItem can hand the
// result to strcmp.
const char* ItemName(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr && prop.mItemDef->GetName() != nullptr ? prop.mItemDef->GetName() : "";
}

// The zombie's body no longer holds the prop.
void LeaveZombieBody(cZombieInfo& zombie, const cDynamicProp* prop) {
    tZombieBodyPart* body = zombie.mBodyPart;
    // The link is cleared just when it names this prop, as the body part may hold a different one
    // by now.
    if (body != nullptr && body->mHeldProp == prop) body->mHeldProp = nullptr;
}

bool IsItem(const cDynamicProp& prop, const char* name) { return std::strcmp(ItemName(prop), name) == 0; }

// A random value in [-spread, spread].
float RandomOffset(cGameObjectServices& services, float spread) {
    // The remainder by RANDOM_MAX + 1 covers 0 to RANDOM_MAX, so unit reaches both 0 and 1. With a
    // spread of 2, units 0, 0.5 and 1 give -2, 0 and 2.
    const float unit = static_cast<float>(services.Random() % (RANDOM_MAX + 1u)) / static_cast<float>(RANDOM_MAX);
    return (unit * 2.0f - 1.0f) * spread;
}

}  // namespace

void cPortableProp::Update(float seconds) {
    // A positive value is a pause still to come and -1 means none, so each request fires once.
    if (mAnimPauseTime > 0.0f) {
        cTransModel* model = OwnerModel(mOwnerProp);
        const tModelAnimationPlayer* player = model != nullptr ? model->GetAnimationPlayer() : nullptr;
        if (player == nullptr) {
            mAnimPauseTime = -1.0f;
        } else if (player->mTime < mAnimPauseTime && mAnimPauseTime < player->mTime + seconds) {
            // The pause comes in the step that would carry the animation past the mark: at time
            // 1.98 with a step of 0.04, a mark of 2.0 lies between 1.98 and 2.02.
            mOwnerProp->PauseModelAnimation(3, 1);
            mAnimPauseTime = -1.0f;
        }
    }
    // A zombie that may no longer hold props lets this one go on every machine.
    if (IsAttachedToZombie() && !GetGameObjectServices().CanZombieHoldProps(*mAttach.mZombie)) {
        cDetachPropFromZombieBroadcastEvent detach(mAttach.mZombie, mOwnerProp);
        GetGameObjectServices().Broadcast(*mOwnerProp, detach);
    }
    mOwnerProp->Update(seconds);
}

// ---- Attachment slots ----

tObjectReference* cPortableProp::TakeSlot(int32_t slot) {
    if (slot < 0 || slot >= NUM_ATTACH_SLOTS) return nullptr;
    // Taking marks the slot used and hands out its child reference for the caller to fill. A slot
    // already in use is handed out again with the child it has; an index out of range gives null
    // and marks nothing.
    mAttachSlotMask |= 1u << slot;
    return &mAttachSlots[slot].mChild;
}

void cPortableProp::DetachSlot(int32_t slot) {
    if (slot < 0 || slot >= NUM_ATTACH_SLOTS) return;
    // Child and mask bit go together, so the mask never shows an emptied slot as used.
    mAttachSlots[slot].mChild.Clear();
    mAttachSlotMask &= ~(1u << slot);
}

const cBaseItem* cPortableProp::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cDynamicPropExtension::SetItemDefinition(definition);
    // The same definition seen as a portable item, or null when it is of another kind; the
    // breaking code then takes a spread of 0.
    mPortableItem = definition != nullptr ? definition->As<cPortableItem>() : nullptr;
    return result;
}

void cPortableProp::Reset() {
    mOwnerProp->ResetState();
    // The registry must not keep a prop that no longer says it is stuck.
    if (IsAttachedToZombie()) DetachFromZombie();
    mAttach = tPortableAttachInfo();
    for (tParentLink& slot : mAttachSlots) slot.Clear();
    mAttachSlotMask = 0;
    mBreakGeneration = 0;
    mMeshIndexToEnable = -1;
    // A count of 0 with no given mask is the state in which OnModelReady learns the mask from the
    // model instead of imposing one on it.
    mPartCount = 0;
    mPartMask = 0xFFFFFFFFu;
    mPartMaskGiven = false;
    mAnimPauseTime = -1.0f;
}

// The mask changes even when there is no model, so the choice is applied once one arrives. Parts
// at or beyond mPartCount are ignored.
void cPortableProp::SetPartVisible(int32_t i) {
    if (i < 0 || i >= mPartCount) return;
    if (cTransModel* model = OwnerModel(mOwnerProp)) model->mHiddenMeshes &= ~(uint64_t{1} << i);
    mPartMask |= 1u << i;
}

void cPortableProp::SetPartHidden(int32_t i) {
    if (i < 0 || i >= mPartCount) return;
    if (cTransModel* model = OwnerModel(mOwnerProp)) model->mHiddenMeshes |= uint64_t{1} << i;
    mPartMask &= ~(1u << i);
}

void cPortableProp::SetGivenPartMask(uint32_t mask) {
    // The flag makes OnModelReady measure the mask against the full NUM_KEYS again rather than a
    // count noted earlier. SpawnPieces depends on this for new pieces, whose model may come later.
    mPartMaskGiven = true;
    ApplyPartMask(mask, NUM_KEYS);
}

void cPortableProp::OnModelReady() {
    cTransModel* model = OwnerModel(mOwnerProp);
    if (model == nullptr) return;
    if (mPartMaskGiven || mPartCount > 0) {
        // A mask noted before the model stood is applied now, with its count cut to the real
        // meshes: 10 noted parts on a 6-mesh model become 6.
        ApplyPartMask(mPartMask, mPartMaskGiven ? NUM_KEYS : mPartCount);
        return;
    }
    // No mask yet: the meshes keep what they show, and the mask learns it.
    const int32_t meshes = GetNumMeshes();
    // The count must be set before the loop, because SetPartHidden and SetPartVisible ignore
    // indices at or beyond it.
    mPartCount = meshes < NUM_KEYS ? meshes : NUM_KEYS;
    for (int32_t i = 0; i < mPartCount; ++i) {
        if ((model->mHiddenMeshes & (uint64_t{1} << i)) != 0)
            SetPartHidden(i);
        else
            SetPartVisible(i);
    }
}

bool cPortableProp::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cDynamicPropExtension::SerializeChildren(stream, cursor, argument)) return false;
    // Reading goes into locals, so a short stream or a refused generation leaves these four
    // members as they were. The order of mask, count, generation and mesh index is the stream's
    // layout for saving and loading alike.
    uint32_t mask = mPartMask;
    uint32_t count = static_cast<uint32_t>(mPartCount);
    uint32_t generation = static_cast<uint32_t>(mBreakGeneration);
    // A mesh index of -1 travels as 0xFFFFFFFF and turns back into -1 with the cast on reading.
    uint32_t mesh = static_cast<uint32_t>(mMeshIndexToEnable);
    if (!SerializeU32(stream, cursor, mask) || !SerializeU32(stream, cursor, count) ||
        !SerializeU32(stream, cursor, generation) || !SerializeU32(stream, cursor, mesh))
        return false;
    if (!stream.IsReading()) return true;
    // A save or a peer: the generation counts breaks and cannot be negative; the count and the mesh
    // index are held to this prop's model.
    if (static_cast<int32_t>(generation) < 0) {
        dbLog("SerializeChildren: break generation %d of %s refused\n", static_cast<int32_t>(generation),
              mOwnerProp->GetName());
        return false;
    }
    mBreakGeneration = static_cast<int32_t>(generation);
    SetMeshIndexToEnable(static_cast<int32_t>(mesh));
    ApplyPartMask(mask, static_cast<int32_t>(count));
    return true;
}

void cPortableProp::FillNetworkInfo(tNetworkInfo& out) const {
    cDynamicPropExtension::FillNetworkInfo(out);
    out.mPartMask = mPartMask;
    out.mPartCount = mPartCount;
    out.mBreakGeneration = mBreakGeneration;
    out.mMeshIndexToEnable = mMeshIndexToEnable;
}

bool cPortableProp::ApplyNetworkInfo(const tNetworkInfo& info) {
    // This test stands before the base class takes the record, so a negative generation is refused
    // before anything has been changed.
    if (info.mBreakGeneration < 0) {
        dbLog("ApplyNetworkInfo: break generation %d refused\n", info.mBreakGeneration);
        return false;
    }
    if (!cDynamicPropExtension::ApplyNetworkInfo(info)) return false;
    mBreakGeneration = info.mBreakGeneration;
    SetMeshIndexToEnable(info.mMeshIndexToEnable);
    ApplyPartMask(info.mPartMask, info.mPartCount);
    return true;
}

cPhysicsObject* cPortableProp::CreatePhysicsObject(cScene* world, const char* name, int32_t index,
                                                   bool forceKeyframed) {
    cPhysicsObject* body = cDynamicPropExtension::CreatePhysicsObject(world, name, index, forceKeyframed);
    if (body == nullptr) {
        const char* item = mOwnerProp->mItemDef != nullptr && mOwnerProp->mItemDef->GetName() != nullptr
                               ? mOwnerProp->mItemDef->GetName()
                               : "[def nil]";
        dbLog("[cPortableProp::CreatePhysicsObject] Physic objects creation failed. Item : %s, modelname : %s\n", item,
              name != nullptr ? name : "[model nil]");
        return nullptr;
    }
    // AttachToZombie sets up just the body that exists when it runs. A body made later, while the
    // prop is already stuck, gets the same treatment here.
    if (IsAttachedToZombie()) ApplyAttachedPhysics(*body);
    return body;
}

void cPortableProp::ApplyAttachedPhysics(cPhysicsObject& body) {
    // Driven to the bone, the body keeps what it has; otherwise it hangs weightless in its own layer.
    if (mAttach.mKeyframed == 0) {
        cGameObjectServices& services = GetGameObjectServices();
        services.SetGravityFactor(body, GRAVITY_FACTOR_NONE);
        services.SetCollisionLayer(body, ATTACHED_COLLISION_LAYER);
        // The filter is refreshed after the layer is set, so that it takes up the new layer.
        body.UpdateCollisionFilter(false);
    }
    // Keyframed wins over frozen when both are set. With neither, the motion type is restored,
    // which also undoes a keyframed or fixed type left by an earlier attachment.
    if (mAttach.mKeyframed != 0) {
        body.SetMotionType(MOTION_KEYFRAMED);
    } else if (mAttach.mFrozen != 0) {
        body.SetMotionType(MOTION_FIXED);
        if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_SUB_PHYSICS;
    } else {
        body.RestoreMotionType();
    }
}

// ---- Portable prop: stuck on a zombie ----

bool cPortableProp::AttachToZombie(const tPortableAttachInfo& info) {
    // The zombie, bone and placement are tested before anything is written, so a refused request
    // leaves an existing attachment whole.
    if (info.mZombie == nullptr) return false;
    cGameObjectServices& services = GetGameObjectServices();
    const int32_t bones = services.GetZombieBoneCount(*info.mZombie);
    // Bone indices run from 0 to one below the count: on a zombie with 30 bones 29 passes and 30
    // is refused.
    if (info.mAttachPoint < 0 || info.mAttachPoint >= bones) {
        dbLog("AttachToZombie: bone %d outside the zombie's %d refused for %s\n", info.mAttachPoint, bones,
              mOwnerProp->GetName());
        return false;
    }
    QUAT rotation;
    if (!NormaliseRotation(info.mRotation, rotation) || !IsFinite(info.mOffset)) {
        dbLog("AttachToZombie: the placement on the bone is refused for %s\n", mOwnerProp->GetName());
        return false;
    }
    cZombiePropRegistry* registry = services.GetZombiePropRegistry(*mOwnerProp);
    // Stuck on another zombie before: that one lets go first.
    if (IsAttachedToZombie() && mAttach.mZombie != info.mZombie) DetachFromZombie();
    mAttach = info;
    // The copy above brought the rotation as it was sent; the normalised one replaces it.
    mAttach.mRotation = rotation;
    if (registry != nullptr) registry->Add(info.mZombie, mOwnerProp);
    // The time comes from this machine's scene clock and not from the request, as ShouldDropOnHit
    // compares it with that same clock.
    mAttach.mTime = GetClockSeconds();

    if (cPhysicsObject* body = GetMainPhysicsObject()) {
        if (mAttach.mKeyframed == 0) {
            // A prop that arrives in flight would keep its speed while hanging on the bone. A
            // keyframed body is driven, so its velocities are left alone.
            body->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
            body->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
        }
        ApplyAttachedPhysics(*body);
    }
    if (tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform()) record->mFlag3 |= FLAG3_ON_ZOMBIE;
    // The hook comes last, when record, registry, body and flag already agree.
    OnAttachedToZombie();
    return true;
}

void cPortableProp::ReleaseFromZombie() {
    // The flag is cleared before the attachment test, so a prop without an attachment loses a
    // leftover flag too.
    if (tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform()) record->mFlag3 &= ~FLAG3_ON_ZOMBIE;
    if (!IsAttachedToZombie()) return;
    cGameObjectServices& services = GetGameObjectServices();
    // The pointer is taken out first because mAttach is wiped at the end, while the pair group and
    // the health test still need the zombie.
    cZombieInfo* zombie = mAttach.mZombie;
    cPhysicsObject* body = GetMainPhysicsObject();
    if (body != nullptr && mAttach.mKeyframed == 0) {
        services.SetGravityFactor(*body, GRAVITY_FACTOR_ONE);
        // Undoes the weightless layer of ApplyAttachedPhysics: the body returns to full gravity
        // and to the layer given by the prop's mCarryKind. A keyframed prop never had those
        // changed and skips this.
        services.SetCollisionLayer(*body, mOwnerProp->mCarryKind);
        body->UpdateCollisionFilter(false);
        if (zombie->mPhysicsObject != nullptr && gCollisionGroupManager != nullptr)
            gCollisionGroupManager->GetGroupForPair(body, zombie->mPhysicsObject, RELEASE_PAIR_SECONDS, nullptr);
    }
    const cPlayerWeaponItem* weapon =
        mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cPlayerWeaponItem>() : nullptr;
    if (weapon != nullptr) {
        // A weapon whose stay ends soon after it leaves a zombie (lifetime modifier 0) goes to the hit
        // reaction, which sees it off.
        if (weapon->GetPropLifetimeInfo().mLifetimeModifier == 0) {
            services.OnPropHit(*mOwnerProp, 2.0f);
        } else if (weapon->GetAttachedToZombieInfo().mShouldPopOffZombie && zombie->mHealth <= 0.0f) {
            // The upward speed replaces y alone, so sideways motion is kept: (3, -1, 0) becomes
            // (3, POP_OFF_SPEED, 0). This needs a zombie without health left and a weapon whose
            // data asks for it.
            COORD3 velocity = GetLinearVelocity();
            velocity.y = POP_OFF_SPEED;
            SetLinearVelocity(velocity);
        }
    }
    if (cZombiePropRegistry* registry = services.GetZombiePropRegistry(*mOwnerProp)) registry->Remove(mOwnerProp);
    mAttach = tPortableAttachInfo();
}

// Undoes the bookkeeping alone: the body part's link, the registry entry and the record. Gravity,
// layer, motion type and the on-zombie flag stay, unlike in ReleaseFromZombie; AttachToZombie sets
// them again right after when the prop changes zombies.
void cPortableProp::DetachFromZombie() {
    cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(*mOwnerProp);
    if (!IsAttachedToZombie()) {
        // A registry entry for a prop that says it is not stuck means the two records have come
        // apart.
        if (registry != nullptr && registry->Find(mOwnerProp) != nullptr) dbAssert(0 && "sane");
        return;
    }
    LeaveZombieBody(*mAttach.mZombie, mOwnerProp);
    if (registry != nullptr) registry->Remove(mOwnerProp);
    mAttach = tPortableAttachInfo();
}

void cPortableProp::Release() {
    if (!IsAttachedToZombie() || mAttach.mKeyframed != 0) return;
    // The body part must let go first, since ReleaseFromZombie wipes the zombie pointer this
    // needs. Keyframed props do not get here and stay attached.
    LeaveZombieBody(*mAttach.mZombie, mOwnerProp);
    ReleaseFromZombie();
}

// The end of a used-up prop is a chain in which the first taker wins: after the base class and a
// detach from a zombie come the state swap, the portable command, the holder and at last the hit
// reaction.
void cPortableProp::Expire() {
    cDynamicPropExtension::Expire();
    cGameObjectServices& services = GetGameObjectServices();
    if (IsAttachedToZombie()) {
        cDetachPropFromZombieBroadcastEvent detach(mAttach.mZombie, mOwnerProp);
        services.Broadcast(*mOwnerProp, detach);
    }
    if (services.HasStateToSwap(*mOwnerProp)) {
        cSwapPropStateBroadcastEvent swap;
        swap.Set(2, mOwnerProp);
        services.Broadcast(*mOwnerProp, swap);
        return;
    }
    if (mOwnerProp->SendPortableCommand(0, 0, -1)) return;
    // A holder lets the used-up prop go, unless it is idle: then the prop stays as it is.
    if (cGameActor* holder = GetParentActor()) {
        // Idleness is asked once, before the broadcast, so that an event that changes the holder
        // cannot make the two tests below disagree.
        const bool idle = services.IsActorIdle(*holder);
        if (!idle) {
            cPlayerAttachToObjectDataBroadcastEvent attach;
            attach.Set(holder, mOwnerProp, 4, true);
            services.Broadcast(*mOwnerProp, attach);
        }
        // The holder hears of the expiry in both cases, but an idle one ends the chain here and
        // the prop gets no hit reaction.
        services.HandlePropExpired(*holder, *mOwnerProp);
        if (idle) return;
    }
    if (!IsItem(*mOwnerProp, "ATM") && !IsItem(*mOwnerProp, "ATM_bankrun")) services.OnPropHit(*mOwnerProp, 1.0f);
}

bool cPortableProp::ShouldDropOnHit(const cZombieInfo* zombie) const {
    // Taking null lets OnDamage pass the attachment's zombie as it is; a prop that is not stuck
    // then answers false.
    if (zombie == nullptr || zombie->IsMercenaryOrLooter()) return false;
    if (mAttach.mFrozen != 0 || mAttach.mKeyframed != 0) return false;
    cGameObjectServices& services = GetGameObjectServices();
    // Only the machine that owns the zombie decides, so a single hit is not announced by several
    // machines.
    if (!services.IsZombieLocallyOwned(*zombie) || services.IsMinigameRunning()) return false;
    // A prop stuck at second 10 stays through hits until the clock reads 10 + KNOCK_OFF_DELAY, and
    // that moment itself already counts.
    return GetClockSeconds() - mAttach.mTime >= KNOCK_OFF_DELAY;
}

void cPortableProp::FollowAttachPoint(float seconds) {
    cZombieInfo* zombie = mAttach.mZombie;
    tDynamicPropTransform* transform = mOwnerProp->GetDynamicTransform();
    if (zombie == nullptr || transform == nullptr) return;
    MATRIX44 bone;
    if (!GetGameObjectServices().GetZombieBoneMatrix(*zombie, mAttach.mAttachPoint, bone)) {
        // No pose for the bone: the zombie's own place and heading stand in.
        bone = MATRIX44::FromQuatTranslation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), zombie->mHeading, false),
                                             zombie->GetPosition());
    }
    const MATRIX44 place = MATRIX44::FromQuatTranslation(mAttach.mRotation, mAttach.mOffset);
    MATRIX44 onBone;
    // The offset and rotation of the attachment are in the bone's space, so the bone stands on the
    // left of the product.
    MATRIX44::Multiply(bone, place, onBone);
    // The prop's own locator on the bone, once the prop is ready: kind 9 on bone 29, 19 on the others.
    constexpr uint32_t READY_BITS = 0xFu;
    constexpr int32_t HAND_BONE = 29;
    const int32_t locatorType = mAttach.mAttachPoint == HAND_BONE ? 9 : 19;
    const tModelLocator* locator = (transform->mFlag2 & READY_BITS) == READY_BITS
                                       ? mOwnerProp->FindModelNode(locatorType, mAttach.mLocatorHash)
                                       : nullptr;
    MATRIX44 result = onBone;
    if (locator != nullptr) {
        // The locator's inverse puts the locator, rather than the prop's origin, on the attachment
        // place. Without rotation, a locator at (0, 1, 0) and a place at (5, 2, 0) put the origin
        // at (5, 1, 0), so the locator lands on (5, 2, 0).
        MATRIX44 inverse = MATRIX44::FromQuatTranslation(locator->mRotation, locator->mTranslation);
        inverse.Invert();
        MATRIX44::Multiply(onBone, inverse, result);
    }
    const COORD3 position = result.GetTranslation();
    // Starts from the present rotation: without a locator, or when the result cannot be
    // normalised, the prop keeps it and just the position follows the bone.
    QUAT rotation = transform->mRotation;
    if (locator != nullptr) NormaliseRotation(result.ToQuat(), rotation);
    transform->mPosition = position;
    transform->mRotation = rotation;
    // The body gets the inverse of the step, 20 for 0.05 seconds. A step of zero cannot be
    // inverted and leaves the body alone, though the transform above has moved.
    if (cPhysicsObject* body = GetMainPhysicsObject(); body != nullptr && seconds > 0.0f)
        body->ApplyHardKeyFrame(position, rotation, 1.0f / seconds);
}

bool cPortableProp::OnDamage(const COORD3& hitPosition, const COORD3& hitDirection) {
    // Kept in a local because handling the detach event may wipe mAttach, while the code below
    // still needs the zombie.
    cZombieInfo* zombie = mAttach.mZombie;
    if (!ShouldDropOnHit(zombie)) return false;
    cGameObjectServices& services = GetGameObjectServices();
    cDetachPropFromZombieBroadcastEvent detach(zombie, mOwnerProp);
    services.Broadcast(*mOwnerProp, detach);
    // A zombie that is already taking damage or has no health left gets no second hit. False
    // therefore does not mean that the prop stayed: a dead zombie not taking damage answers false
    // after the detach was announced.
    if (zombie->IsTakingDamage() || zombie->mHealth <= 0.0f) return zombie->IsTakingDamage();
    tHitInfo hit;
    hit.mContactPoint = hit.mRerodiHitDamageSourcePos = hitPosition;
    hit.mImpactDirection = hitDirection;
    hit.mAttackType = 5;
    hit.mHitMagnitude = 32.0f;
    hit.mVictimZombie = zombie;
    hit.mRerodiHitDistance = 32.0f;
    hit.mRerodiHitAirTime = 32.0f;
    return services.ProcessHit(*mOwnerProp, hit);
}

// ---- Portable prop: breaking ----

int32_t cPortableProp::CountVisibleMeshes() const {
    const cTransModel* model = OwnerModel(mOwnerProp);
    if (model == nullptr) return 0;
    const cModel* source = model->GetModel();
    int32_t visible = 0;
    for (int32_t i = 0; i < GetNumMeshes() && i < MAX_BREAK_MESHES; ++i) {
        const tModelMesh* mesh = source->GetMesh(i);
        if (mesh != nullptr && !mesh->mCollision && (model->mHiddenMeshes & (uint64_t{1} << i)) == 0) ++visible;
    }
    return visible;
}

// A breakable model carries at least one collision mesh, as each piece needs its own shape. A prop
// whose mThrowKind is not 0 does not break.
bool cPortableProp::CanBreak() const {
    const cTransModel* model = OwnerModel(mOwnerProp);
    if (model == nullptr || model->GetModel() == nullptr || mOwnerProp->mThrowKind != 0) return false;
    const cModel* source = model->GetModel();
    for (int32_t i = 0; i < source->GetNumMeshes(); ++i) {
        const tModelMesh* mesh = source->GetMesh(i);
        if (mesh != nullptr && mesh->mCollision) return true;
    }
    return false;
}

// Swaps what stands before the first underscore for COL and looks for a collision mesh of that
// name by hash: "GEO_lamp" finds "COL_lamp". A name without an underscore gives -1. The owner's
// model must exist; BuildBreakPieces tests it first.
int32_t cPortableProp::FindBreakShape(const char* cutName) const {
    const char* underscore = std::strchr(cutName, '_');
    if (underscore == nullptr) return -1;
    char shapeName[96];
    std::snprintf(shapeName, sizeof(shapeName), "COL_%s", underscore + 1);
    const uint32_t hash = HashName(shapeName);
    const cModel* source = OwnerModel(mOwnerProp)->GetModel();
    for (int32_t i = 0; i < source->GetNumMeshes(); ++i) {
        const tModelMesh* mesh = source->GetMesh(i);
        if (mesh != nullptr && mesh->mCollision && mesh->mNameHash == hash) return i;
    }
    return -1;
}

int32_t cPortableProp::BuildBreakPieces(cPropBreakageBroadcastEvent& event, int32_t pieceCount) {
    // Cleared before the tests, so an early return leaves an event without pieces.
    event.mNumPiecesAvailable = 0;
    const cTransModel* model = OwnerModel(mOwnerProp);
    if (model == nullptr || model->GetModel() == nullptr || CountVisibleMeshes() < 2) return 0;
    const cModel* source = model->GetModel();
    const int32_t meshes = GetNumMeshes() < MAX_BREAK_MESHES ? GetNumMeshes() : MAX_BREAK_MESHES;
    // Collision meshes are shapes, never parts of a piece.
    bool used[MAX_BREAK_MESHES] = {};
    int32_t renderMeshes = 0;
    for (int32_t i = 0; i < meshes; ++i) {
        const tModelMesh* mesh = source->GetMesh(i);
        // Marking collision and missing meshes as used keeps them out of the random choice and out
        // of the grouping with one test.
        used[i] = mesh == nullptr || mesh->mCollision;
        renderMeshes += used[i] ? 0 : 1;
    }
    // Fewer pieces than meshes: the meshes left out are chosen at random.
    cGameObjectServices& services = GetGameObjectServices();
    // A negative count leaves no mesh out. With 5 render meshes, a count of 3 excludes 2, and a
    // count of 5 or more excludes none.
    if (pieceCount >= 0) {
        for (int32_t excluded = renderMeshes - pieceCount; excluded > 0; --excluded) {
            int32_t index = static_cast<int32_t>(services.Random() % static_cast<uint32_t>(meshes));
            // A draw that hits a used mesh moves on to the next free one and wraps at the end. The
            // limit on tries ends the search when no mesh is free. The divisor is at least 2
            // because of the visible-mesh test above.
            for (int32_t tries = 0; tries < MAX_BREAK_MESHES && used[index]; ++tries) index = (index + 1) % meshes;
            used[index] = true;
        }
    }
    for (int32_t j = 0; j < meshes; ++j) {
        if (used[j] || (model->mHiddenMeshes & (uint64_t{1} << j)) != 0) continue;
        const tModelMesh* mesh = source->GetMesh(j);
        if (mesh->mName == nullptr) continue;
        // The name up to the (generation + 2)-th underscore names the group.
        char cutName[64];
        std::snprintf(cutName, sizeof(cutName), "%s", mesh->mName);
        int32_t underscores = 0;
        for (char* c = cutName; *c != '\0'; ++c) {
            // Each break cuts one underscore later, so groups get finer. "GEO_lamp_top_a" is cut
            // to "GEO_lamp" at generation 0 and to "GEO_lamp_top" at generation 1. A name with too
            // few underscores stays whole, up to the buffer's 63 characters.
            if (*c == '_' && ++underscores == mBreakGeneration + 2) {
                *c = '\0';
                break;
            }
        }
        const int32_t shape = FindBreakShape(cutName);
        // Without a shape the mesh starts no piece, but it is not marked used, so a later group
        // whose name it contains can still take it.
        if (shape < 0) continue;
        uint32_t mask = 1u << j;
        used[j] = true;
        for (int32_t k = 0; k < meshes; ++k) {
            const tModelMesh* other = source->GetMesh(k);
            if (other == nullptr) {
                dbAssert(0 && "mesh");
                continue;
            }
            if (used[k] || other->mCollision || other->mName == nullptr ||
                std::strstr(other->mName, cutName) == nullptr)
                continue;
            used[k] = true;
            // The mask gathers the group's meshes: 1 and 3 together give binary 1010, which is 10.
            // Marking them used keeps a mesh from landing in two pieces.
            mask |= 1u << k;
        }
        event.AddPiece(shape, static_cast<int32_t>(mask), j);
    }
    return event.mNumPiecesAvailable;
}

// Checks and announces only; nothing is hidden or spawned here. SpawnPieces does that from the
// event's piece list. True means the event was handed to the broadcast.
bool cPortableProp::Break(int32_t kind, int32_t, int32_t pieceCount) {
    if (!CanBreak()) return false;
    cPropBreakageBroadcastEvent event;
    event.Set(mOwnerProp, kind, CountVisibleMeshes());
    if (BuildBreakPieces(event, pieceCount) < 1 || CountVisibleMeshes() < 2) return false;
    GetGameObjectServices().Broadcast(*mOwnerProp, event);
    return true;
}

// Makes one prop at the owner's position and answers null when it cannot be made or found. A
// firstMesh of 0 or more marks a piece that mirrors the broken prop; debris passes -1 and carries
// no parent.
cDynamicProp* cPortableProp::SpawnAtOwner(const char* itemName, int32_t category, int32_t owner, int32_t firstMesh) {
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (environment == nullptr || mOwnerProp->mItemDef == nullptr) return nullptr;
    tPropSpawnRequest request;
    request.Set(itemName, mOwnerProp->mTransform->mPosition, tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
    request.mBreakableSpawnCategory = category;
    // The id comes from the given owner's counter, so machines agree on a piece's id only if they
    // ask with the same owner and in the same order.
    request.SetInstanceId(owner, environment->GetNextRawInstanceId(owner));
    // The event carries the parent's item only to mirror it.
    if (firstMesh >= 0)
        request.SetMirroredParent(const_cast<cBaseItem*>(mOwnerProp->mItemDef), mOwnerProp->GetInstanceId(), 0,
                                  firstMesh);
    const int32_t id = environment->RequestSpawnProp(request, "portableprop", __LINE__);
    return environment->GetDynamicPropByInstanceId(id);
}

bool cPortableProp::SpawnPieces(const cPropBreakageBroadcastEvent& event) {
    const int32_t count = event.mNumPiecesAvailable;
    if (count < 2) return false;
    // A peer's list is held to this prop's model before anything hides or is made.
    const int32_t meshes = GetNumMeshes() < MAX_BREAK_MESHES ? GetNumMeshes() : MAX_BREAK_MESHES;
    // Shifting a 32-bit one by 32 is undefined, hence the separate case. Five meshes give 0x1F.
    const uint32_t meshBits = meshes >= 32 ? 0xFFFFFFFFu : (1u << meshes) - 1u;
    const cTransModel* model = OwnerModel(mOwnerProp);
    if (count > cPropBreakageBroadcastEvent::NUM_PIECES || model == nullptr || model->GetModel() == nullptr) {
        dbLog("SpawnPieces: %d pieces of %s refused\n", count, mOwnerProp->GetName());
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cPropBreakageBroadcastEvent::tPiece& piece = event.mPieces[i];
        const uint32_t mask = static_cast<uint32_t>(piece.mEnableMeshBits);
        const tModelMesh* shape = model->GetModel()->GetMesh(piece.mCollisionMeshIndexToEnable);
        // An empty mask would name no first mesh. Bits beyond the model are refused as well: with
        // five meshes, 0x28 has bit 5 set, outside 0x1F. One bad piece refuses the whole list,
        // before the owner is hidden.
        if (mask == 0 || (mask & ~meshBits) != 0 || shape == nullptr || !shape->mCollision) {
            dbLog("SpawnPieces: piece %d of %s names no part of its model\n", i, mOwnerProp->GetName());
            return false;
        }
    }
    // Three bits can hold 0 to 7, but only 0 to 4 are taken as owners; 4 also stands in when the
    // prop has no control record.
    const int32_t player = mOwnerProp->mControl != nullptr ? static_cast<int32_t>(*mOwnerProp->mControl & 0x7u) : 4;
    if (player > 4) {
        dbLog("SpawnPieces: player %d of %s refused\n", player, mOwnerProp->GetName());
        return false;
    }

    cGameObjectServices& services = GetGameObjectServices();
    cPhysicsObject* ownerBody = GetMainPhysicsObject();
    // The broken prop leaves its collision layer and is hidden before the pieces appear in its
    // place. The filter update follows so that the layer change takes hold.
    if (ownerBody != nullptr) services.SetCollisionLayer(*ownerBody, 0);
    mOwnerProp->mTransform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
    if (ownerBody != nullptr) ownerBody->UpdateCollisionFilter(false);

    const bool ownerReady = (mOwnerProp->mTransform->mFlag2 & tPropFlags::FLAG2_READY) == tPropFlags::FLAG2_READY;
    const bool fullyReady = (mOwnerProp->mTransform->mFlag2 & 0x1Fu) == 0x1Fu;
    const bool vinylSingle = IsItem(*mOwnerProp, "VinylRecord_Single");
    cDynamicProp* pieces[MAX_BREAK_MESHES] = {};
    int32_t numPieces = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t mask = static_cast<uint32_t>(event.mPieces[i].mEnableMeshBits);
        // Every machine names a piece by the lowest mesh of its group: the first mesh is not sent.
        const int32_t firstMesh = std::countr_zero(mask);
        const cBaseItem* pieceItem = nullptr;
        uint32_t pieceValue = 0;
        bool pieceFlag = false;
        const bool named = GetPieceItem(firstMesh, pieceItem, pieceValue, pieceFlag) && pieceItem != nullptr;
        // A pushable's pieces are copies of itself whatever item it names.
        const bool direct = !named || vinylSingle || AsPushable() != nullptr;
        // Only copies of the prop itself may be left out for want of readiness or debris room.
        // Pieces of another item are made regardless, which keeps the shared ids in step.
        if (direct && (!ownerReady || !services.CanCreateDebris(*mOwnerProp))) continue;
        // A copy of the prop's own item is this machine's alone; a piece of another item is made
        // under the breaking player's next id, alike on every machine.
        cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
        const int32_t owner = direct && environment != nullptr ? environment->GetLocalPlayerIndex() : player;
        const char* itemName = direct ? ItemName(*mOwnerProp) : pieceItem->GetName();
        cDynamicProp* piece = SpawnAtOwner(itemName, fullyReady ? 3 : 5, owner, firstMesh);
        // A piece that could not be made is passed over without a gap, so the first numPieces
        // entries of the array are never null.
        if (piece == nullptr) continue;
        if (!direct) piece->mAttachLocatorName = pieceValue;
        if (pieceFlag)
            piece->mStateBits |= 0x4;
        else
            piece->mStateBits &= ~0x4;
        // Paint carries over to the piece, held to 1; an unpainted prop leaves the piece's own
        // value.
        if (mOwnerProp->mPaint > 0.0f) piece->mPaint = mOwnerProp->mPaint < 1.0f ? mOwnerProp->mPaint : 1.0f;
        if (cPortableProp* portable = GetPortableProp(piece)) {
            // One generation more makes the piece's next break cut mesh names one underscore
            // later, and the mask shows just its own group.
            portable->SetBreakGeneration(mBreakGeneration + 1);
            portable->SetGivenPartMask(mask);
        }
        services.OnPropHit(*piece, 2.0f);
        pieces[numPieces++] = piece;
    }
    const cGameActor* thrower = mOwnerProp->GetOwnerActor();
    GroupPieces(pieces, numPieces, nullptr, 0, thrower != nullptr ? thrower->mProxy : nullptr);

    // Debris: the linked breakable prop's item, scattered from where the prop broke.
    cDynamicProp* linked = mOwnerProp->GetLinked();
    if (ownerReady && linked != nullptr && linked->mTransform != nullptr &&
        (linked->mTransform->mFlag2 & 0x1Fu) == 0x1Fu) {
        const float spread = mPortableItem != nullptr ? mPortableItem->mBreakSpread : 0.0f;
        cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
        cPhysicsObject* debrisBodies[MAX_DEBRIS] = {};
        int32_t numDebris = 0;
        int32_t numDebrisBodies = 0;
        // Debris stops at MAX_DEBRIS, when the manager has no more room, asked again for each one,
        // or at the first spawn that fails.
        while (environment != nullptr && numDebris < MAX_DEBRIS && services.CanCreateDebris(*mOwnerProp)) {
            cDynamicProp* debris = SpawnAtOwner(ItemName(*linked), 2, environment->GetLocalPlayerIndex(), -1);
            if (debris == nullptr) break;
            ++numDebris;
            // One offset serves both linear and angular velocity, added to the motion of the
            // broken prop. A spread of 0 leaves that motion unchanged.
            const COORD3 offset(RandomOffset(services, spread), RandomOffset(services, spread),
                                RandomOffset(services, spread));
            if (cDynamicPropExtension* extension = debris->GetExtension()) {
                const COORD3 linear = GetLinearVelocity();
                const COORD3 angular = GetAngularVelocity();
                extension->SetLinearVelocity(COORD3(linear.x + offset.x, linear.y + offset.y, linear.z + offset.z));
                extension->SetAngularVelocity(COORD3(angular.x + offset.x, angular.y + offset.y, angular.z + offset.z));
                if (cPhysicsObject* body = extension->GetMainPhysicsObject()) debrisBodies[numDebrisBodies++] = body;
            }
            debris->mTransform->mFlag |= 0x2000000u;
            services.OnPropHit(*debris, 10.0f);
        }
        if (numDebrisBodies > 0) GroupPieces(pieces, numPieces, debrisBodies, numDebrisBodies);
    }

    LaunchPieces(pieces, numPieces);
    // The broken prop gets its hit reaction last, because LaunchPieces still reads its velocity,
    // transform, holder and thrower.
    services.OnPropHit(*mOwnerProp, 0.0f);
    return true;
}

void cPortableProp::GroupPieces(cDynamicProp* const* pieces, int32_t numPieces, cPhysicsObject* const* debris,
                                int32_t numDebris, cPhysicsObject* thrower) {
    if (gCollisionGroupManager == nullptr) return;
    cPhysicsObject* bodies[cCollisionGroupManager::MAX_MEMBERS] = {};
    int32_t count = 0;
    bool everyPieceHasABody = true;
    for (int32_t i = 0; i < numPieces; ++i) {
        const cDynamicPropExtension* extension = pieces[i]->GetExtension();
        cPhysicsObject* body = extension != nullptr ? extension->GetMainPhysicsObject() : nullptr;
        if (body == nullptr) everyPieceHasABody = false;
        if (body != nullptr && count < cCollisionGroupManager::MAX_MEMBERS) bodies[count++] = body;
    }
    // Without debris the group is all or nothing: one piece lacking a body cancels it. The
    // thrower's body joins if there is room, and a group needs at least two members.
    if (numDebris <= 0) {
        if (everyPieceHasABody && thrower != nullptr && count < cCollisionGroupManager::MAX_MEMBERS)
            bodies[count++] = thrower;
        if (everyPieceHasABody && count > 1)
            gCollisionGroupManager->CreateGroup(bodies, count, PIECE_GROUP_SECONDS, nullptr);
        return;
    }
    // With debris, missing bodies are just passed over. The pieces were added first, so debris is
    // what falls out when MAX_MEMBERS is reached.
    for (int32_t i = 0; i < numDebris && count < cCollisionGroupManager::MAX_MEMBERS; ++i)
        if (debris[i] != nullptr) bodies[count++] = debris[i];
    if (count > 1) gCollisionGroupManager->CreateGroup(bodies, count, DEBRIS_GROUP_SECONDS, nullptr);
}

void cPortableProp::LaunchPieces(cDynamicProp* const* pieces, int32_t count) {
    cGameObjectServices& services = GetGameObjectServices();
    const float spread = mPortableItem != nullptr ? mPortableItem->mBreakSpread : 0.0f;
    const bool vinylSingle = IsItem(*mOwnerProp, "VinylRecord_Single");
    const COORD3 linear = GetLinearVelocity();
    const COORD3 angular = GetAngularVelocity();
    cGameActor* holder = GetParentActor();
    cGameActor* thrower = mOwnerProp->GetOwnerActor();
    // At most one piece takes the broken prop's place in the holder's hands; further ones that
    // would fit are launched like the rest.
    bool handed = false;
    for (int32_t i = 0; i < count; ++i) {
        cDynamicProp* piece = pieces[i];
        piece->mTransform->mFlag |= 0x8000000u;
        // The break carries no drop flag: a piece that hangs where the prop hung stays in its holder's
        // hands.
        if (!handed && holder != nullptr && piece->mCarryKind == mOwnerProp->mCarryKind &&
            piece->mAttachLocatorName == mOwnerProp->mAttachLocatorName && piece->mThrowKind == 0) {
            // The handed piece skips everything below, so it gets no scatter, throw frame or owner
            // from this launch.
            services.SwapHeldProp(*holder, *mOwnerProp, piece);
            handed = true;
            continue;
        }
        // A vinyl single's pieces fall gently; only its disc keeps the record's speed.
        const float scale = vinylSingle && !IsItem(*piece, "VinylRecord_disc") ? VINYL_SINGLE_PIECE_SCALE : 1.0f;
        const COORD3 offset(RandomOffset(services, spread), RandomOffset(services, spread),
                            RandomOffset(services, spread));
        // The launched pieces start from the broken prop's exact place and rotation, so they
        // overlap at first and the random offsets drive them apart.
        piece->mTransform->mPosition = mOwnerProp->mTransform->mPosition;
        piece->mTransform->mRotation = mOwnerProp->mTransform->mRotation;
        if (cDynamicPropExtension* extension = piece->GetExtension()) {
            extension->SetLinearVelocity(
                COORD3(linear.x * scale + offset.x, linear.y * scale + offset.y, linear.z * scale + offset.z));
            extension->SetAngularVelocity(
                COORD3(angular.x * scale + offset.x, angular.y * scale + offset.y, angular.z * scale + offset.z));
        }
        // The throw time is kept in frames at 30 a second, rounded to the nearest: 2.51 seconds
        // give 75.3, with the half added 75.8, which is cut to 75.
        piece->mThrowFrame = static_cast<int32_t>(GetClockSeconds() * 30.0f + 0.5f);
        piece->SetOwnerActor(thrower);
        piece->mStateBits |= 0x80;
        piece->mTransform->mFlag |= 0x2000000u;
    }
    // When no piece fitted the hand, the holder still has the broken prop, and swapping it for
    // null takes it away.
    if (!handed && holder != nullptr) services.SwapHeldProp(*holder, *mOwnerProp, nullptr);
}
