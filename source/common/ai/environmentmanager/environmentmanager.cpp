// The environment manager: its prop slots, the dynamic prop pool with its deferred destruction, the
// dispensed and preloaded props and the instance id exchange over the broadcast manager.
#include "source/common/ai/environmentmanager/environmentmanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/icongroupmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/proppass.h"
#include "source/common/ai/environmentmanager/proprenderpass.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/ai/zonemanager/propinstancerenderer.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/proximitytracker.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/decalmanager.h"

cEnvironmentManager::cEnvironmentManager(cScene* scene) : cPlaceholderManager(scene) {
    // Both pools are made once, zero-filled, and never grow.
    mDynamicPropPool = new uint8_t[sizeof(cDynamicProp) * MAX_DYNAMIC_PROP_OBJECTS]();
    mTransforms = new tDynamicPropTransform[MAX_DYNAMIC_PROP_OBJECTS];
    mSHMatrixFactory.Init(NUM_SH_MATRICES, MAP_RENDER, 0);
    mBulletOwner.mContext = this;
    mDamageCollector = new cZombieDamageCollector;
    mIconGroups = new cIconGroupManager(gRenderCapacities.mTextures);
    mDamageCollector->mScene = scene;
    CreateBulletPool();
    cEnvironmentManager::Init();
    Reset();
}

cEnvironmentManager::~cEnvironmentManager() {
    SetReportFreedInstanceIds(false);
    DestroyAllObjects();
    // The trigger volumes are the factory's objects: they go back before the manager goes.
    ClearWorldObjects();
    FreeBulletPool();
    delete mDamageCollector;
    delete mIconGroups;
    mDamageCollector = nullptr;
    delete[] mTransforms;
    delete[] mDynamicPropPool;
}

void cEnvironmentManager::Init() {
    cScene* scene = GetScene();
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    ResetInstanceIds(local >= 0 && local < NUM_USER_PLAYERS ? local : 0, true);
    for (int32_t& entry : mDynamicPropDestroyList) entry = -1;
    mNumDynamicPropDestroy = 0;
    mDestroyingAll = 0;
    mNoBanCheck = false;
    RebuildFreeSlots();
    for (cDynamicProp*& door : mDoors) door = nullptr;
    mNumDoors = 0;
    for (cDynamicProp*& item : mDispensedItems) item = nullptr;
    mNumDispensedItems = 0;
    mDispensedCursor = 0;
    for (int32_t& id : mPreloadedProps) id = -1;
    mNumPreloadedProps = 0;
}

void cEnvironmentManager::Reset() {
    ResetBullets();
    for (cProp*& prop : mProps) prop = nullptr;
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        mTransforms[slot] = tDynamicPropTransform();
        mDynamicPropControl[slot] = CONTROL_NOBODY;
        ++mSlotGenerations[slot];
    }
    // The emptied slots are free again.
    RebuildFreeSlots();
}

// ---- Free slots ----

void cEnvironmentManager::RebuildFreeSlots() {
    // 2047 down to 0 with the top at 2047: slot 0 is taken first. A slot still in use stays off it.
    mFreeDynamicPropTop = -1;
    for (int32_t slot = NUM_PROP_SLOTS - 1; slot >= 0; --slot)
        if (mProps[slot] == nullptr) mFreeDynamicPropSlots[++mFreeDynamicPropTop] = static_cast<int16_t>(slot);
    mFreePropSlots = mFreeDynamicPropTop + 1;
}

int32_t cEnvironmentManager::PopFreeSlot() {
    if (mFreeDynamicPropTop < 0) return -1;
    const int32_t slot = mFreeDynamicPropSlots[mFreeDynamicPropTop--];
    mFreePropSlots = mFreeDynamicPropTop + 1;
    return slot;
}

void cEnvironmentManager::PushFreeSlot(int32_t slot) {
    if (mFreeDynamicPropTop >= NUM_PROP_SLOTS - 1) return;
    mFreeDynamicPropSlots[++mFreeDynamicPropTop] = static_cast<int16_t>(slot);
    mFreePropSlots = mFreeDynamicPropTop + 1;
}

// ---- Creation ----

int32_t cEnvironmentManager::FindLoadedInstancedGroup(uint32_t nameHash) const {
    const int32_t index = FindInstancedPropName(nameHash);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    const cPropInstanceRenderer* renderer = level != nullptr ? level->GetPropInstanceRenderer() : nullptr;
    if (index < 0 || renderer == nullptr) return -1;
    // The renderer's types are the instanced names in the same order; a type it has no model for
    // this level draws nothing.
    return renderer->GetType(index).mModelHandle != -1 ? index : -1;
}

bool cEnvironmentManager::IsSlotMachineInUse(const cDynamicPropExtension& machine) const {
    const cSlotMachine* slotMachine = const_cast<cDynamicPropExtension&>(machine).AsSlotMachine();
    return slotMachine != nullptr && slotMachine->IsInUse();
}

int32_t cEnvironmentManager::GetHoldingZombieId(const cDynamicProp& prop) const {
    cDynamicPropExtension* extension = prop.GetExtension();
    const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
    const cZombieInfo* zombie = portable != nullptr ? portable->GetAttachInfo().mZombie : nullptr;
    return zombie != nullptr ? zombie->GetZombieIndex() : -1;
}

cDynamicProp* cEnvironmentManager::CreateDynamicProp(const tDynamicPropParams& params) {
    const int32_t slot = PopFreeSlot();
    if (slot < 0) {
        dbAssert(0 && "Ran out of cDynamicProps. Increase MAX_DYNAMIC_PROP_OBJECTS");
        return nullptr;
    }
    dbAssert(slot >= 0 && slot < MAX_DYNAMIC_PROP_OBJECTS && "obj_id >= 0 && obj_id < MAX_DYNAMIC_PROP_OBJECTS");
    tDynamicPropTransform& transform = mTransforms[slot];
    transform = tDynamicPropTransform();
    mSendTracking[slot] = tPropSendTracking();
    auto* prop = new (mDynamicPropPool + sizeof(cDynamicProp) * static_cast<size_t>(slot))
        cDynamicProp(GetScene(), &transform, slot);
    prop->SetEnvironment(this);
    if (params.mPassThrough) prop->mOptions |= 0x2;

    const char* name =
        params.mName != nullptr ? params.mName : (params.mItem != nullptr ? params.mItem->GetName() : "");
    const int32_t kind = ChooseGameObjectKind(params.mItem, name);
    if (kind == GAMEOBJECT_VEHICLE && (params.mCreationFlags & 0x1) == 0) ClearVehicleSpawnArea(params.mPosition);
    prop->CreateExtension(kind);
    if (kind == GAMEOBJECT_DOOR && mNumDoors < MAX_DOORS) mDoors[mNumDoors++] = prop;

    if (params.mItem != nullptr) prop->ApplyItemDefinition(params.mItem);
    prop->StartAudio();
    prop->SetName(name);
    transform.mFlag2 |= cDynamicProp::FLAG2_IN_WORLD;
    transform.mPosition = params.mPosition;
    transform.mRotation = params.mRotation;
    // A door takes its layout from the placement of its name.
    if (cDynamicPropExtension* extension = prop->GetExtension())
        if (cDoor* door = extension->AsDoor()) door->FindPlacement(name);
    prop->mParentValue = params.mParent;
    if ((params.mCreationFlags & 0x1) == 0) transform.mFlag |= cDynamicProp::FLAG_STATIC;
    if (params.mSecondFlagWordBit) transform.mFlag |= cDynamicProp::FLAG_SECOND_WORD_BIT;
    if (params.mGameObjectFlag && prop->GetExtension() != nullptr)
        prop->GetExtension()->mStateFlags |= cDynamicPropExtension::STATE_ATTACHED;

    if (params.mInstanceId != -1)
        FinishDynamicProp(prop, params.mInstanceId, params.mNetworkOwner, params.mControllingPlayer, params.mParent, -1,
                          -1, true);
    prop->mHighlight = params.mHighlight;
    // Drawn through the level's bulk instances only when the level has loaded that group.
    prop->mInstancedGroupIndex = FindLoadedInstancedGroup(prop->GetItemNameHash());
    if (prop->mInstancedGroupIndex != -1)
        transform.mFlag2 |= cDynamicProp::FLAG2_INSTANCED_GROUP;
    else
        transform.mFlag2 &= ~cDynamicProp::FLAG2_INSTANCED_GROUP;
    transform.mVisibleDistance = params.mVisibleDistance;
    prop->mCreationFlags = params.mCreationFlags;
    if ((params.mCreationFlags & 0x4) == 0) transform.mFlag |= cDynamicProp::FLAG_UNPROTECTED;

    mProps[slot] = prop;
    prop->mControl = &mDynamicPropControl[slot];
    prop->mLifeState = 0;
    if ((transform.mFlag2 & cDynamicProp::FLAG2_PARENT_IS_ACTOR) != 0 ||
        (transform.mFlag & cDynamicProp::FLAG_INSTANCED) != 0)
        transform.mVisibility = cDynamicProp::FULL_VISIBILITY;
    return prop;
}

namespace {
// The prop's look and body: the model its item names (shared by every prop of that model) made into
// the prop's instance, and a body from the model's collision, keyframed for a prop made static.
void GiveModelAndBody(cDynamicProp& prop, cScene* scene) {
    if (prop.mTransform == nullptr) return;
    if (prop.mModelInstance == nullptr) {
        // Props are made while the level plays, when the primary heap takes no permanent blocks: a
        // model loaded for one takes top-end blocks.
        const cModelHeapScope modelHeap(0, MEM_TEMP);
        const char* model = GetModelName(prop.mItemDef);
        cSubmitRender& render = cSubmitRender::Instance();
        char path[96];
        if (prop.mModelHandle == -1 && model[0] != '\0' &&
            std::snprintf(path, sizeof(path), "%s.big", model) < static_cast<int32_t>(sizeof(path)))
            prop.SetModelHandle(render.LoadModelByName(path, 0));
        else if (prop.mModelHandle != -1)
            prop.SetModelHandle(prop.mModelHandle);
        // The model's texture set lies beside it; the model and its set in, the prop reads as loaded.
        if (prop.mModelHandle != -1 && prop.mTextureSetHandle == -1 && model[0] != '\0' &&
            std::snprintf(path, sizeof(path), "%s.tex", model) < static_cast<int32_t>(sizeof(path))) {
            int32_t textures = render.FindTextureSet(path, true, nullptr);
            // The file information cache answers where there is one (the game's data folder), so a model
            // without a set beside it asks the disk nothing.
            if (textures == -1 && cFileSystem::DoesFileExist(path, cFileSystem::GetFileInfoCache() != nullptr)) {
                // Its image is read into a top-end block too, freed behind the set's uploads.
                cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, 0, MEM_TEMP);
                textures = render.LoadTextureSetByName(path, MAP_RENDER, 0, 0);
                cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
            }
            if (textures != -1) prop.SetTextureSet(textures, 0);
        }
        if (prop.mModelHandle != -1) prop.Instantiate(-1);
    }
    if (prop.GetPhysicsObject() != nullptr) return;
    // FLAG bit 16 stands for creation flag bit 0 clear: the prop's creation flags are kept only after this runs.
    const bool keyframed = (prop.mTransform->mFlag & cDynamicProp::FLAG_STATIC) != 0;
    if (prop.CreatePhysicsObject(scene, nullptr, 0, keyframed) == nullptr) return;
    prop.SetPosition(prop.mTransform->mPosition);
    prop.SetRotation(prop.mTransform->mRotation);
}
}  // namespace

cDynamicProp* cEnvironmentManager::FinishDynamicProp(cDynamicProp* prop, int32_t instanceId, int32_t networkOwner,
                                                     int32_t controllingPlayer, int32_t parent, int32_t storedId,
                                                     int32_t iconIndex, bool useIcon) {
    if (prop == nullptr) prop = static_cast<cDynamicProp*>(GetPropByInstanceId(instanceId));
    if (prop == nullptr) return nullptr;
    // The id names the prop from its creation on.
    if (instanceId != -1 && prop->mTransform != nullptr) prop->mTransform->mInstanceId = instanceId;
    prop->mNetworkOwner = networkOwner;
    if (prop->mControl != nullptr)
        *prop->mControl = (*prop->mControl & ~0x7u) | (static_cast<uint32_t>(controllingPlayer) & 0x7u);
    prop->mParentValue = parent;
    if (storedId != -1 && prop->mTransform != nullptr) prop->mTransform->mInstanceId = storedId;
    // No icon groups exist yet: the prop keeps none.
    (void)iconIndex, (void)useIcon;
    prop->mIconGroup = -1;
    if (prop->mItemDef != nullptr && prop->mItemDef->WantsFinishFlag() && prop->mTransform != nullptr)
        prop->mTransform->mFlag |= cDynamicProp::FLAG_FINISHED;
    GiveModelAndBody(*prop, GetScene());
    if (prop->mTransform != nullptr) prop->mTransform->mVisibility = cDynamicProp::FULL_VISIBILITY;
    return prop;
}

// ---- Destruction ----

void cEnvironmentManager::RemoveDestroyEntry(int32_t index) {
    const int32_t newest = mNumDynamicPropDestroy - 1;
    mDynamicPropDestroyList[index] = mDynamicPropDestroyList[newest];
    mDynamicPropDestroyList[newest] = -1;
    --mNumDynamicPropDestroy;
}

void cEnvironmentManager::Unqueue(int32_t slot) {
    for (int32_t i = mNumDynamicPropDestroy - 1; i >= 0; --i)
        if (mDynamicPropDestroyList[i] == slot) RemoveDestroyEntry(i);
}

bool cEnvironmentManager::IsInAnyInventory(const cDynamicProp* prop) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    return inventory != nullptr && inventory->IsInAnyInventory(prop);
}

bool cEnvironmentManager::DestroyProp(int32_t slot) {
    if (slot < 0 || slot >= NUM_PROP_SLOTS) return false;
    auto* prop = static_cast<cDynamicProp*>(mProps[slot]);
    if (prop == nullptr) return true;
    const int32_t formerId = prop->GetInstanceId();
    if (mDestroyingAll == 0) dbLog("DestroyProp: %d-%s 0x%x\n", slot, prop->GetName(), static_cast<uint32_t>(formerId));
    // A prop destroyed at once leaves the destroy list, so no later trim destroys the slot's next prop.
    Unqueue(slot);
    ForgetRemovedProp(prop);
    ForgetPropInActorGoals(prop);
    for (int32_t i = 0; i < mNumDoors; ++i)
        if (mDoors[i] == prop) mDoors[i] = nullptr;
    // Its body leaves the world and its model goes back before the prop does. The game object
    // releases first: a vehicle's drive train owns the body it built and gives it back itself.
    // The decals on its body go with it.
    if (cDecalManager* decals = GetScene() != nullptr ? GetScene()->GetDecalManager() : nullptr)
        decals->RemoveDecalsOnObject(prop->GetPhysicsObject());
    prop->ReleasePhysics(GetScene(), true);
    prop->Unload(GetScene(), false, 0, 0);
    // Its riders outlive a vehicle: none may keep it as the vehicle it sits in.
    if (cDynamicPropExtension* extension = prop->GetExtension())
        if (cVehicle* vehicle = extension->AsVehicle()) vehicle->ForgetRiders();
    prop->ReleaseExtension();
    ReleaseStreamedProp(prop);
    prop->~cDynamicProp();
    memset(static_cast<void*>(mDynamicPropPool + sizeof(cDynamicProp) * static_cast<size_t>(slot)), 0,
           sizeof(cDynamicProp));
    memset(static_cast<void*>(&mTransforms[slot]), 0, sizeof(tDynamicPropTransform));
    mProps[slot] = nullptr;
    // Every reference taken to the prop goes stale with it.
    ++mSlotGenerations[slot];
    PushFreeSlot(slot);
    FreeInstanceId(formerId);
    return true;
}

void cEnvironmentManager::ForgetRemovedProp(cDynamicProp* prop) {
    ResetBulletsAimedBy(prop);
    // Every other prop lets go of it while it still is what its links name.
    for (cProp* other : mProps)
        if (other != nullptr && other != prop) static_cast<cDynamicProp*>(other)->OnAlternatePropRemoved(prop);
    mDebris.Remove(prop);
    // The players' interaction lists the session shares drop it too.
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai != nullptr) RemoveFromInteractionLists(ai->GetOnlineAI(), prop);
    // A destroyed prop leaves every inventory that carries it.
    if (cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr)
        inventory->RemovePropEverywhere(prop);
    // And every actor that holds, drives, pushes or rides it.
    if (cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr)
        attachments->OnObjectRemoved(prop);
    // A cinematic's prop rig empties the slots that carried it.
    if (cCinematicManager* cinematics = GetScene() != nullptr ? GetScene()->GetCinematicManager() : nullptr)
        if (cCinematicPropRig* rig = cinematics->GetPropRig()) rig->ForgetProp(prop);
    // Its link to a zombie goes with it, so the registry's places are not used up by props long gone.
    if (cZombieManager* zombies = GetScene() != nullptr ? GetScene()->GetZombieManager() : nullptr)
        zombies->GetPropRegistry().Remove(prop);
    for (cDynamicProp*& item : mDispensedItems) {
        if (item != prop) continue;
        item = nullptr;
        --mNumDispensedItems;
        break;
    }
}

void cEnvironmentManager::ForgetPropInActorGoals(const cProp* prop) {
    const cActorManager* actors = GetScene() != nullptr ? GetScene()->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    for (int32_t player = 0; player < MAX_USER_PLAYERS; ++player)
        if (cActorComponents* goals = GetActorComponents(actors->GetPlayer(player))) goals->OnPropDestroyed(prop);
    for (int32_t npc = 0; npc < NUM_NPC_SLOTS; ++npc)
        if (cActorComponents* goals = GetActorComponents(actors->GetNPC(npc))) goals->OnPropDestroyed(prop);
    // An actor about to use the prop lets go of it: the next target search finds another.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        if (actor == nullptr || actor->GetStatusInfo().mUseTarget != prop) continue;
        actor->GetStatusInfo().mUseTarget = nullptr;
        actor->GetStatusInfo().mUseTargetObject = nullptr;
    }
}

void cEnvironmentManager::OnNotify183(void* object) {
    if (object == nullptr) return;
    // Only an object found among the slots is one of the props; anything else is known by address.
    for (cProp* prop : mProps) {
        if (prop != object) continue;
        ForgetRemovedProp(static_cast<cDynamicProp*>(prop));
        return;
    }
    ResetBulletsAimedBy(object);
}

void cEnvironmentManager::OnPropCreated(tAIWord word, tAIWord value) {
    const void* object = reinterpret_cast<const void*>(word);
    if (object == nullptr) return;
    for (cProp* prop : mProps)
        if (prop == object) {
            static_cast<cDynamicProp*>(prop)->RefreshAfterCreation(static_cast<int32_t>(value));
            return;
        }
}

cDynamicProp* cEnvironmentManager::ResolveProp(const tPropHandle& handle) const {
    if (handle.mManager != this || handle.mSlot < 0 || handle.mSlot >= NUM_PROP_SLOTS) return nullptr;
    if (mSlotGenerations[handle.mSlot] != handle.mGeneration) return nullptr;
    return static_cast<cDynamicProp*>(mProps[handle.mSlot]);
}

cDynamicProp* cEnvironmentManager::FindAttachOwner(const cDynamicProp& child) const {
    for (cProp* candidate : mProps) {
        cDynamicPropExtension* extension =
            candidate != nullptr ? static_cast<cDynamicProp*>(candidate)->GetExtension() : nullptr;
        tParentLink* slots = extension != nullptr ? extension->GetAttachSlots() : nullptr;
        const int32_t count = slots != nullptr ? extension->GetNumAttachSlots() : 0;
        for (int32_t i = 0; i < count; ++i)
            if (slots[i].mChild.GetProp() == &child) return static_cast<cDynamicProp*>(candidate);
    }
    return nullptr;
}

bool cEnvironmentManager::RequestDestroyProp(int32_t slot) {
    if (slot < 0 || slot >= NUM_PROP_SLOTS) return false;
    auto* prop = static_cast<cDynamicProp*>(mProps[slot]);
    if (prop == nullptr) return true;
    if (mDestroyingAll == 1) return DestroyProp(slot);
    if (mDestroyingAll != 0) return true;
    for (int32_t i = 0; i < mNumDynamicPropDestroy; ++i)
        if (mDynamicPropDestroyList[i] == slot) return true;
    if (mNumDynamicPropDestroy >= MAX_DYNAMICPROPDESTROYLIST) {
        // The list never holds more than its 750 entries: the request is refused.
        dbAssert(mNumDynamicPropDestroy < MAX_DYNAMICPROPDESTROYLIST);
        return false;
    }
    // Out of play until the trim destroys it: out of the world, marked pending.
    prop->Withdraw();
    mDynamicPropDestroyList[mNumDynamicPropDestroy++] = slot;
    return true;
}

bool cEnvironmentManager::DestroyPropByPointer(const cProp* prop) {
    if (prop == nullptr) return false;
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot)
        if (mProps[slot] == prop) return RequestDestroyProp(slot);
    return false;
}

void cEnvironmentManager::DestroyPropsNamed(const char* name) {
    const uint32_t hash = HashName(name != nullptr ? name : "");
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        const cProp* prop = mProps[slot];
        if (prop == nullptr || prop->GetItemNameHash() != hash) continue;
        if ((prop->mTransform->mFlag2 & cDynamicProp::FLAG2_PARENT_IS_ACTOR) != 0) continue;
        RequestDestroyProp(slot);
    }
}

namespace {

// The mission volumes without a use button run their action for each local player that walked in
// since the last frame.
void UpdateWalkInVolumes(cScene* scene,
                         cTriggerVolumeProp* const (&volumes)[cEnvironmentManager::MAX_TRIGGER_VOLUMES]) {
    if (scene == nullptr) return;
    constexpr int32_t NUM_PLAYERS = 4;
    for (cTriggerVolumeProp* volume : volumes) {
        const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
        if (definition == nullptr || definition->mActionType != cTriggerVolumeProp::ACTION_MISSION_TRIGGER ||
            definition->mInteractButton)
            continue;
        uint32_t inside = 0;
        for (int32_t p = 0; p < NUM_PLAYERS && volume->IsActive(); ++p) {
            const cPlayerActor* player = scene->GetPlayer(p);
            if (player != nullptr && !player->IsInactive() && volume->ContainsPoint(player->GetPosition()))
                inside |= 1u << p;
        }
        const uint32_t entered = inside & ~volume->mPlayersInside;
        volume->mPlayersInside = inside;
        // The action keeps its own once-only rule; it runs only for this machine's players.
        for (int32_t p = 0; p < NUM_PLAYERS; ++p)
            if ((entered & (1u << p)) != 0) volume->ExecuteAction(scene, scene->GetPlayer(p));
    }
}

}  // namespace

void cEnvironmentManager::Update(float seconds) {
    mFrameList.ClearEntries();
    UpdateDynamicProps(seconds);
    UpdateWalkInVolumes(GetScene(), mTriggerVolumes);
    UpdatePropNetwork();
    mTimedProps.Run(seconds);
    if (mFrameList.mSubManager != nullptr) mFrameList.mSubManager->Update(seconds);
    EndOfFrame();
}

namespace {

// A loose pick-up item is near as an item, a prop the pass marks as one asking for a marker; the
// trigger locations' list is the trigger volumes' to fill, which carry no marker flag yet.
void OfferNearby(cProximityTracker& nearby, int32_t player, cDynamicProp& prop) {
    const tDynamicPropTransform& record = *prop.GetDynamicTransform();
    // The prop's slot and generation: a reader after the prop went resolves it to nothing.
    const tPropHandle handle = tPropHandle::Of(&prop);
    const uint64_t key = (static_cast<uint64_t>(handle.mGeneration) << 32) | static_cast<uint32_t>(handle.mSlot);
    if ((record.mFlag & tPropPass::FLAG_MARKED) != 0 && (record.mFlag3 & tPropPass::FLAG3_NOT_MARKED) == 0) {
        nearby.Offer(player, cProximityTracker::MARKER_PROPS, &prop, record.mPosition, key);
        return;
    }
    if (prop.mItemDef == nullptr || prop.mItemDef->AnswerQuery(ITEM_QUERY_PORTABLE) == nullptr ||
        prop.IsHeldOrAttached())
        return;
    nearby.Offer(player, cProximityTracker::ITEMS, &prop, record.mPosition, key);
}

}  // namespace

void cEnvironmentManager::UpdateDynamicProps(float seconds) {
    TrimDestroyList();
    // The marked props are counted afresh each pass.
    mNumMarkedProps = 0;
    mOldestMarkedSlot = -1;
    tPropPassFrame frame;
    cPropPassServices& services = GetPropPassServices();
    services.GetFrame(*this, frame);
    const float radius = GetPropActivationRadius(frame.mArena, frame.mCinematic);
    const bool notices = !frame.mArena && frame.mLocalPlayer != nullptr && !gConfig.load_all_weapon_anims;
    // The scene's proximity tracker is written afresh for this machine's player.
    cProximityTracker* nearby = frame.mNearby;
    const int32_t local = frame.mLocalIndex;
    if (nearby != nullptr) {
        nearby->Clear();
        if (frame.mLocalPlayer != nullptr)
            nearby->Begin(local, frame.mLocalPosition);
        else
            nearby = nullptr;
    }
    int32_t active = 0;
    // A prop's frame may destroy props: each slot is read as it is reached.
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        cProp* prop = mProps[slot];
        if (prop == nullptr || prop->AsDynamicProp() == nullptr || prop->mTransform == nullptr) continue;
        auto* dynamic = static_cast<cDynamicProp*>(prop);
        tDynamicPropTransform& record = *dynamic->GetDynamicTransform();
        // A prop waiting to be destroyed is neither woken nor updated again.
        if ((record.mFlag2 & tPropPass::FLAG2_TAKES_PART) != 0 &&
            (record.mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) == 0) {
            const bool now = IsPropActiveThisFrame(record, frame.mCamera, radius);
            if (now != ((record.mFlag2 & tPropPass::FLAG2_ACTIVE) != 0)) {
                dynamic->SetActive(now);
                if (now)
                    record.mFlag2 |= tPropPass::FLAG2_ACTIVE;
                else
                    record.mFlag2 &= ~tPropPass::FLAG2_ACTIVE;
            }
            if (now) {
                ++active;
                const cPhysicsObject* object = dynamic->GetPhysicsObject();
                if (object != nullptr && GetPropPhysicsKit().IsActive(*object))
                    record.mFlag2 |= tPropPass::FLAG2_BODY_AWAKE;
                else
                    record.mFlag2 &= ~tPropPass::FLAG2_BODY_AWAKE;
                dynamic->Tick(seconds);
                // The prop's own frame may have taken it out of its slot.
                if (mProps[slot] != prop) continue;
            }
            if (notices && (record.mFlag3 & tPropPass::FLAG3_PROXIMITY) != 0 &&
                (record.mFlag2 & tPropPass::FLAG2_PARENT_IS_ACTOR) == 0) {
                switch (GetPropProximityNotice(record, frame.mLocalPosition)) {
                    case ePropProximity::ENTER: dynamic->NotifyProximityEnter(frame.mLocalPlayer); break;
                    case ePropProximity::LEAVE: dynamic->NotifyProximityLeave(); break;
                    case ePropProximity::NONE: break;
                }
            }
        }
        if (nearby != nullptr && (record.mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) == 0)
            OfferNearby(*nearby, local, *dynamic);
        if ((record.mFlag & tPropPass::FLAG_MARKED) != 0 && (record.mFlag3 & tPropPass::FLAG3_NOT_MARKED) == 0) {
            ++mNumMarkedProps;
            const cProp* oldest = GetOldestMarkedProp();
            if ((record.mFlag & tPropPass::FLAG_FIXED_PRIORITY) == 0 &&
                (oldest == nullptr || prop->mHighlightTime < oldest->mHighlightTime))
                mOldestMarkedSlot = slot;
        }
    }
    const tTicks start = ReadTimer();
    for (cProp* prop : mProps) {
        if (prop == nullptr || prop->AsDynamicProp() == nullptr || prop->mTransform == nullptr) continue;
        tDynamicPropTransform& record = *static_cast<cDynamicProp*>(prop)->GetDynamicTransform();
        record.mStreamPriority = ComputePropPassPriority(record, frame);
    }
    mNumUpdatingProps = active;
    services.RecordCounters(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f, active);
    if (frame.mShowCount) services.DrawCount(active);
    // After the props: a shot fired by a prop's frame flies from this frame on.
    UpdateBullets(seconds);
    // Then the level's trigger volumes: their held zombies, effects and repeat delays.
    for (cTriggerVolumeProp* volume : mTriggerVolumes)
        if (volume != nullptr) volume->Update(seconds);
}

void cEnvironmentManager::UpdatePropNetwork() {
    if (!IsNetworkSessionActive()) return;
    cScene* scene = GetScene();
    const int32_t localUser = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    const bool host = IsHostOrOffline();
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) {
        cProp* prop = mProps[slot];
        if (prop == nullptr || prop->AsDynamicProp() == nullptr || prop->mTransform == nullptr) continue;
        auto* dynamic = static_cast<cDynamicProp*>(prop);
        if (dynamic->mControl == nullptr || (prop->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) != 0)
            continue;
        // The owner sends; the shared owner's props are the host's to send, as they are to destroy.
        const int32_t owner = static_cast<int32_t>(*dynamic->mControl & CONTROL_OWNER_BITS);
        const bool owned = owner == CONTROL_NOBODY_PLAYER ? host : owner == localUser;
        if (owned)
            dynamic->FillNetUpdate(mSendTracking[slot], false);
        else
            dynamic->SendNetState(false);
    }
    for (int32_t index = 0; index < cPropSyncList::MAX_ENTRIES; ++index) {
        tPropSyncEntry* entry = mPropSyncList.GetEntry(index);
        if (entry->mInstanceId == -1) continue;
        // A prop gone since its state came has nothing left to steer.
        cDynamicProp* prop = GetDynamicPropByInstanceId(entry->mInstanceId);
        if (prop == nullptr) {
            mPropSyncList.Remove(entry->mInstanceId);
            continue;
        }
        prop->ApplyNetMotion(*entry, false, mPropSyncList);
    }
}

void cEnvironmentManager::EndOfFrame() {
    UpdatePropLives();
    AdvancePropIgnorePairs(GetScene());
    UpdateTheatreSign();
}

void cEnvironmentManager::TrimDestroyList() {
    for (int32_t i = mNumDynamicPropDestroy - 1; i >= 0; --i) {
        const int32_t slot = mDynamicPropDestroyList[i];
        const cProp* prop = slot >= 0 && slot < NUM_PROP_SLOTS ? mProps[slot] : nullptr;
        // An entry whose prop is gone or no longer pending names nothing to destroy: it is dropped.
        if (prop == nullptr || (prop->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY) == 0) {
            RemoveDestroyEntry(i);
            continue;
        }
        if ((prop->mTransform->mFlag2 & cDynamicProp::FLAG2_KEEP_QUEUED) != 0) continue;
        RemoveDestroyEntry(i);
        DestroyProp(slot);
        if (mNumDynamicPropDestroy <= DESTROY_LIST_KEEP) break;
    }
}

void cEnvironmentManager::DestroyAllObjects() {
    mDestroyingAll = 1;
    dbLog("*** cEnvironmentManager::DestroyAllObjects ***\n");
    for (int32_t slot = 0; slot < NUM_PROP_SLOTS; ++slot) DestroyProp(slot);
    for (uint32_t& control : mDynamicPropControl) control = CONTROL_NOBODY;
    cTriggerVolumeProp::ReleaseDebugMesh();
    mDestroyingAll = 0;
}

void cEnvironmentManager::LevelRestart() {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) level->ShutdownStreaming();
    ResetBullets();
    SetReportFreedInstanceIds(false);
    DestroyAllObjects();
    SetReportFreedInstanceIds(true);
    for (cDynamicProp*& door : mDoors) door = nullptr;
    mNumDoors = 0;
    mDebris.Reset();
}

// ---- Dispensed and preloaded props ----

void cEnvironmentManager::AddDispensedItem(cDynamicProp* prop) {
    if (prop == nullptr) return;
    int32_t freeIndex = -1;
    if (mNumDispensedItems >= MAX_DISPENSED_ITEMS) {
        // The oldest handed-out prop that nobody carries makes room.
        for (int32_t round = 0; round <= MAX_DISPENSED_ITEMS && freeIndex < 0; ++round) {
            cDynamicProp* candidate = mDispensedItems[mDispensedCursor];
            if (candidate != nullptr && !IsInAnyInventory(candidate)) {
                RemoveDispensedItem(candidate, true);
                freeIndex = mDispensedCursor;
            }
            mDispensedCursor = (mDispensedCursor + 1) % MAX_DISPENSED_ITEMS;
        }
    } else {
        for (int32_t i = 0; i < MAX_DISPENSED_ITEMS && freeIndex < 0; ++i)
            if (mDispensedItems[i] == nullptr) freeIndex = i;
    }
    if (freeIndex < 0) {
        // The assertion keeps the wording the logs have always shown.
        const int32_t free_index = freeIndex;
        dbAssert(free_index >= 0 && "Somehow we failed to find (or make) a free spot in the dispensed items list.");
        return;
    }
    mDispensedItems[freeIndex] = prop;
    ++mNumDispensedItems;
}

void cEnvironmentManager::RemoveDispensedItem(cDynamicProp* prop, bool kill) {
    for (cDynamicProp*& item : mDispensedItems) {
        if (item == nullptr || item != prop) continue;
        item = nullptr;
        --mNumDispensedItems;
        if (kill) KillProp(prop, 1.0f, true, false);
        return;
    }
}

bool cEnvironmentManager::AddPreloadedProp(int32_t instanceId) {
    if (mNumPreloadedProps >= MAX_PRELOADED_PROPS) return false;
    mPreloadedProps[mNumPreloadedProps++] = instanceId;
    return true;
}

void cEnvironmentManager::DestroyPreloadedProps() {
    for (int32_t& id : mPreloadedProps) {
        if (id != -1) DestroyPropByPointer(GetPropByInstanceId(id));
        id = -1;
    }
    mNumPreloadedProps = 0;
}

// ---- Item creation and banned item classes ----

namespace {
// The request's position and rotation may come from a peer: both finite, the rotation one that normalises.
bool ReadCreationPlacement(const cPropCreationParams& params, COORD3& position, QUAT& rotation) {
    const COORD3& p = params.mPosition;
    const QUAT& q = params.mRotation;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    const float lengthSq = q.Dot(q);
    if (!std::isfinite(lengthSq) || lengthSq < 1e-12f) return false;
    position = p;
    rotation = q.GetNormalized();
    return true;
}
}  // namespace

bool cEnvironmentManager::IsCreationOwnerAllowed(int32_t instanceId, int32_t senderUser) {
    if (senderUser < 0) return true;
    const int32_t owner = (instanceId >> 13) & 0x7;
    return owner == PROP_SHARED_OWNER || owner == senderUser;
}

cDynamicProp* cEnvironmentManager::HandleItemCreationRequestEx(const cPropCreationRequestBroadcastEvent& request) {
    const cPropCreationParams& params = request.mParams;
    const int32_t owner = (params.mInstanceId >> 13) & 0x7;
    // The id may come from a peer: one whose owner no machine can be is refused before it is claimed.
    if (owner > PROP_SHARED_OWNER) {
        dbLog("HandleItemCreationRequestEx: instance id 0x%x names no owner; the prop is not made\n",
              static_cast<uint32_t>(params.mInstanceId));
        return nullptr;
    }
    COORD3 position;
    QUAT rotation;
    if (!ReadCreationPlacement(params, position, rotation)) {
        dbLog(
            "HandleItemCreationRequestEx: instance id 0x%x has no usable position or rotation; the prop is not made\n",
            static_cast<uint32_t>(params.mInstanceId));
        return nullptr;
    }
    // Looked up before the id is claimed, so a request heard twice is one desync, not two.
    if (GetPropByInstanceId(MakePropInstanceId(owner, params.mInstanceId & 0x1FFF)) != nullptr) {
        DesyncAssert(false, "HandleItemCreationRequestEx - prop w/ this ID already exists?!", "environmentmanager", __LINE__);
        return nullptr;
    }
    const int32_t id = AllocateInstanceId(owner, params.mInstanceId & 0x1FFF);
    const uint32_t flags = params.mFlags;
    const cBaseItem* item = params.mItemDefinition;
    tDynamicPropParams create;
    create.mPosition = position;
    create.mRotation = rotation;
    create.mItem = item;
    create.mName = params.mName.GetText()[0] != '\0' ? params.mName.GetText() : nullptr;
    create.mVisibleDistance = request.mVisibleDistance >= 0.0f ? request.mVisibleDistance
                              : item != nullptr                ? item->GetVisibleDistance()
                                                               : 0.0f;
    create.mHighlight = (flags & 0x2) != 0;
    create.mSecondFlagWordBit = (flags & 0x4) != 0;
    create.mGameObjectFlag = (flags & 0x8) != 0;
    create.mPassThrough = (flags & 0x2000) != 0;
    create.mCreationFlags = static_cast<uint32_t>(request.mPropState);
    cDynamicProp* prop = CreateDynamicProp(create);
    // Only a prop that was made can be dispensed.
    if (prop == nullptr) return nullptr;
    if ((flags & REQUEST_DISPENSED) != 0) AddDispensedItem(prop);
    tPropTransform* transform = prop->mTransform;

    if (request.mMirroredItemDefinition != nullptr) {
        prop->mParentItemDef = request.mMirroredItemDefinition;
        prop->mParentPropId = request.mMirroredParentPropId;
        if (cPortableProp* portable = GetPortableProp(prop))
            portable->SetMeshIndexToEnable(request.mMirroredMeshIndexToEnable);
    }

    if ((flags & REQUEST_STATE_0X20) != 0) prop->mStateBits |= 0x20;
    if ((flags & REQUEST_NO_DAMAGE) != 0) prop->mStateBits |= 0x40;
    const bool velvetRope = item != nullptr && item->GetName() != nullptr && strcmp(item->GetName(), "VelvetRope") == 0;
    if (transform != nullptr) {
        if (velvetRope) transform->mFlag &= ~cDynamicProp::FLAG_STATIC;
        if (velvetRope || (flags & REQUEST_WAKES_ON_MOMENTUM) != 0)
            transform->mFlag2 |= cDynamicProp::FLAG2_WAKES_ON_MOMENTUM;
    }

    FinishDynamicProp(prop, id, owner, owner, velvetRope ? -1 : 0, -1, -1, true);
    prop->mSubType = request.mSubType;
    RegisterStreamedProp(prop, request.mSubType, (flags & REQUEST_NO_FADE_IN) != 0);
    prop->mAttribute = request.mAttribute;
    if (transform != nullptr) {
        if ((request.mAttribute & 0x10) != 0) transform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
        if ((flags & REQUEST_HIDDEN) != 0) transform->mFlag2 |= cDynamicProp::FLAG2_NO_SPAWN_ATTACHMENTS;
    }
    if (KillBannedProp(prop)) return prop;
    if (transform != nullptr) {
        if ((flags & REQUEST_LAUNCHED) != 0) transform->mFlag |= cDynamicProp::FLAG_LAUNCHED;
        if ((flags & REQUEST_HIDDEN) != 0) {
            transform->mFlag |= cDynamicProp::FLAG_FROZEN;
            transform->mFlag2 |= tPropFlags::FLAG2_HIDDEN;
        }
        if ((flags & REQUEST_NO_FADE_IN) != 0) transform->mFlag |= cDynamicProp::FLAG_NO_FADE_IN;
    }
    // The managers hear of the prop the request made (the zombies' larvae, vents and meat among them).
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai != nullptr) ai->OnPropCreated(reinterpret_cast<tAIWord>(prop), 0);
    return prop;
}

cDynamicProp* cEnvironmentManager::SpawnReplacementProp(cDynamicProp*& out, const char* itemName,
                                                        cDynamicProp* reference, bool sameOwner, bool noFadeIn) {
    cBaseItem* item = FindSpawnItem(itemName);
    if (item == nullptr) return nullptr;
    int32_t subType = item->GetTextureSubType();
    if (subType == 0 && reference != nullptr) subType = reference->mSubType;
    int32_t id;
    if (sameOwner && reference != nullptr) {
        int32_t owner = (reference->GetInstanceId() >> 13) & 0x7;
        if (owner > PROP_SHARED_OWNER) owner = 0;
        id = AllocateDynamicInstanceId(owner);
    } else {
        id = AllocateLocalInstanceId();
    }
    cPropCreationParams params;
    params.mInstanceId = id;
    if (reference != nullptr && reference->mTransform != nullptr) {
        params.mPosition = reference->mTransform->mPosition;
        params.mRotation = reference->mTransform->mRotation;
    } else {
        params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    }
    params.mItemDefinition = item;
    const char* name = item->GetName() != nullptr ? item->GetName() : "";
    params.mName.Set(name, static_cast<int32_t>(strlen(name)));
    params.mFlags = noFadeIn ? REQUEST_NO_FADE_IN : 0;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    request.mSubType = subType;
    request.mPropState = -2;
    request.mParams.mFlags |=
        cPropCreationRequestBroadcastEvent::FLAG_SUB_TYPE | cPropCreationRequestBroadcastEvent::FLAG_PROP_STATE;
    request.mVisibleDistance = item->GetVisibleDistance();
    // Made here at once: the props hanging on another prop are made by every machine for itself.
    cScene* scene = GetScene();
    cDynamicProp* prop = scene != nullptr ? scene->CreateItem(request) : HandleItemCreationRequestEx(request);
    out = prop;
    if (prop == nullptr || reference == nullptr) return prop;
    if (reference->mTransform != nullptr) prop->SetPosition(reference->mTransform->mPosition);
    prop->SetHidden(true, scene, 1);
    prop->FreezeAll(scene);
    if (prop->mControl != nullptr) *prop->mControl |= NET_CONTEXT_LINKED_HIDDEN;
    return prop;
}

// ---- Streamed prop definitions ----

cPropDefManager* cEnvironmentManager::GetStreamedPropDefinitions() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetPropDefManager() : nullptr;
}

void cEnvironmentManager::RegisterStreamedProp(cDynamicProp* prop, int32_t value, bool loadNow) {
    if (prop == nullptr || prop->mPropDefIndex != -1) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    cZoneStreamingLoader* loader = level != nullptr ? level->GetStreamingLoader() : nullptr;
    if (loader == nullptr) return;
    // The table keeps the item as the streaming side names it; the level's services read it back.
    prop->mPropDefIndex =
        loader->AddStreamedProp(prop, reinterpret_cast<const cItemDefinition*>(prop->mItemDef), value, loadNow, true);
}

void cEnvironmentManager::ReleaseStreamedProp(cDynamicProp* prop) {
    if (prop == nullptr || prop->mPropDefIndex == -1) return;
    const int32_t id = prop->mPropDefIndex;
    prop->mPropDefIndex = -1;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    if (level == nullptr) return;
    // A prop whose files are on their way is in neither list: its going is no fault of the lists.
    if (cZoneStreamingLoader* loader = level->GetStreamingLoader()) loader->RemoveStreamedProp(id, true);
    if (cPropDefManager* definitions = level->GetPropDefManager()) definitions->Release(id, prop);
}

int32_t cEnvironmentManager::GetStreamedPropValue(const cProp& prop) const {
    const cPropDefManager* definitions = GetStreamedPropDefinitions();
    if (definitions == nullptr || prop.mPropDefIndex == -1) return -1;
    const tStreamedPropDefinition* definition = definitions->GetStreamedPropDefinition(prop.mPropDefIndex);
    return definition != nullptr && definition->mPropDef == &prop ? definition->mValue : -1;
}

bool cEnvironmentManager::AddBannedItemClass(const char* className, int32_t player, int32_t level) {
    if (className == nullptr || className[0] == '\0' || strlen(className) >= sizeof(tBannedItemClass::mClassName))
        return false;
    for (tBannedItemClass& record : mBannedItemClasses) {
        if (record.mClassName[0] != '\0') continue;
        SafeStrCopy(record.mClassName, className, sizeof(record.mClassName));
        record.mPlayer = player;
        record.mLevel = level;
        return true;
    }
    return false;
}

void cEnvironmentManager::RemoveBannedItemClass(const char* className, int32_t player, int32_t level) {
    for (tBannedItemClass& record : mBannedItemClasses)
        if (className != nullptr && record.mClassName[0] != '\0' && record.mPlayer == player &&
            record.mLevel == level && strcmp(record.mClassName, className) == 0)
            record = tBannedItemClass();
}

int32_t cEnvironmentManager::GetNumBannedItemClasses() const {
    int32_t count = 0;
    for (const tBannedItemClass& record : mBannedItemClasses) count += record.mClassName[0] != '\0' ? 1 : 0;
    return count;
}

bool cEnvironmentManager::IsBanInForce(const tBannedItemClass& record) const {
    if (record.mClassName[0] == '\0') return false;
    if (record.mLevel == ANY_LEVEL) return record.mPlayer == GetLocalPlayerIndex();
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr && level->GetLevelId() == record.mLevel;
}

namespace {
bool MatchesBannedClass(const cDynamicProp& prop, const char* className) {
    const cBaseItem* item = prop.mItemDef;
    if (item == nullptr || className == nullptr) return false;
    // The game's food definitions carry their food data themselves; a drink is food of type 0.
    const cFoodItem* food = AsItem<cFoodItem>(item);
    if (strcmp(className, "cFoodItem") == 0) return item->HasFoodRecord() || food != nullptr;
    if (strcmp(className, "cDrinkItem") == 0) return item->HasFullDrinkRecord() || (food != nullptr && food->IsDrink());
    if (strcmp(className, "cFirearmItem") == 0) return item->IsA("cFirearmItem");
    return false;
}
}  // namespace

bool cEnvironmentManager::OnThrownPropHitZombie(cGameActor* thrower, cDynamicProp* prop, cZombieInfo* zombie) {
    if (prop == nullptr || zombie == nullptr) return false;
    cDynamicPropExtension* extension = prop->GetExtension();
    cBouncable* bouncable = extension != nullptr ? extension->AsBouncable() : nullptr;
    if (bouncable == nullptr || prop->GetParentAsActor() != nullptr) return false;
    bouncable->BounceOffZombie(prop, zombie, thrower);
    return true;
}

bool cEnvironmentManager::KillBannedProp(cDynamicProp* prop) {
    if (prop == nullptr || mNoBanCheck || sBanSwitch) return false;
    for (const tBannedItemClass& record : mBannedItemClasses) {
        if (!IsBanInForce(record)) continue;
        if (!MatchesBannedClass(*prop, record.mClassName)) continue;
        KillProp(prop, 0.0f, false, true);
        return true;
    }
    return false;
}

void cEnvironmentManager::KillBannedProps(const char* className) {
    for (cProp* slot : mProps) {
        auto* prop = static_cast<cDynamicProp*>(slot);
        if (prop != nullptr && prop->mParentValue == 0 && MatchesBannedClass(*prop, className))
            KillProp(prop, 0.0f, false, true);
    }
}

// ---- Render ----

void cEnvironmentManager::Render(int32_t viewKind) {
    const tTicks start = ReadTimer();
    // The volume debug view is not drawn yet.
    if (sRenderEnvironment && viewKind == MAIN_SCENE_VIEW) DrawBullets();
    // Looked up once and kept, as the charts keep their counters for the program's life.
    if (mRenderCounter == nullptr && gChartzManager.mCounters != nullptr)
        mRenderCounter =
            cChartzManager::GetCounter("cEnvironmentManager::Render(ms)", cChartzManager::GetFrameTracker("submit"));
    if (mRenderCounter != nullptr) mRenderCounter->Add(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

void cEnvironmentManager::RenderPass(cPropRenderTarget& pass, const tPassLight* lights, int32_t lightCount) {
    const tTicks start = ReadTimer();
    if (sRenderEnvironment) RenderDynamicProps(*this, lights, lightCount, pass);
    if (mRenderCounter == nullptr && gChartzManager.mCounters != nullptr)
        mRenderCounter =
            cChartzManager::GetCounter("cEnvironmentManager::Render(ms)", cChartzManager::GetFrameTracker("submit"));
    if (mRenderCounter != nullptr) mRenderCounter->Add(TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

int32_t cEnvironmentManager::GetInstanceIdOfProp(const cProp* prop) const {
    if (prop == nullptr) return -1;
    for (const cProp* held : mProps)
        if (held == prop) return held->GetInstanceId();
    return -1;
}

int32_t cEnvironmentManager::SumRawInstanceIds(int32_t owner) const {
    int32_t sum = 0;
    for (const cProp* prop : mProps) {
        if (prop == nullptr || prop->mTransform == nullptr) continue;
        const int32_t id = prop->mTransform->mInstanceId & 0xFFFF;
        if (((id >> 13) & 0x7) == owner) sum += id & 0x1FFF;
    }
    return sum;
}

void cEnvironmentManager::SendPropIDFreed(int32_t action, int32_t id, int32_t routingMode) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cPropIDFreedBroadcastEvent event;
    event.Set(action, id);
    event.mRoutingMode = routingMode;
    if (broadcasts != nullptr) {
        broadcasts->Broadcast(event, "environmentmanager", __LINE__);
        return;
    }
    // Without a broadcast manager this machine is alone: what it would hear of its own event it
    // handles at once.
    if (routingMode != BROADCAST_NET_ONLY) PropIDFreedCallback(action, id);
}

int32_t cEnvironmentManager::GetSessionPlayers() { return GetSessionPlayerCount(); }

void cEnvironmentManager::ReportDesync(const char* text) { DesyncAssert(false, text, "environmentmanager", __LINE__); }

void cEnvironmentManager::OnArenaAssetsLoaded() { TraceServiceCall("cEnvironmentManager::OnArenaAssetsLoaded"); }
