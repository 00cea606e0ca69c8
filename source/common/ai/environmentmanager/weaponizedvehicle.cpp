#include "source/common/ai/environmentmanager/weaponizedvehicle.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

cWeaponizedVehicle::cWeaponizedVehicle(cDynamicProp* owner, int32_t type) : cVehicle(owner, type) {
    // The launch list's first throw waits on the vehicle's age.
    mCreationTime = owner != nullptr && owner->mScene != nullptr ? owner->mScene->GetElapsedSeconds() : 0.0f;
}

cWeaponizedVehicle::~cWeaponizedVehicle() {
    UnloadAudioBank();
    mProjectileQueue.Destroy();
}

void cWeaponizedVehicle::Update(float seconds) {
    cVehicle::Update(seconds);
    UpdateAudioBank();
    if (mLaunchList.GetCount() <= 0) return;
    cScene* scene = mOwnerProp != nullptr ? mOwnerProp->mScene : nullptr;
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : mCreationTime;
    const cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const COORD3 target = local != nullptr ? local->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    // The vehicle's own hold of a prop it has not flung belongs to the vehicle side; none holds here.
    mLaunchList.Update(seconds, now - mCreationTime, target, nullptr, nullptr);
}

void cWeaponizedVehicle::UpdateAudioBank() {
    if ((mVehicleFlags & VFLAG_HAS_DRIVER) == 0) {
        UnloadAudioBank();
        return;
    }
    if (mAudioBankLoaded || mOwnerProp == nullptr) return;
    // The bank loads once while the vehicle is in use: a name that cannot be a bank is not retried.
    mAudioBankLoaded = true;
    if (!BuildPropBankName(GetAudioName(mOwnerProp->mItemDef), false, mAudioBank) ||
        !cAudioManager::Instance().LoadPropAudio(mAudioBank, this, 0))
        mAudioBank[0] = '\0';
}

void cWeaponizedVehicle::UnloadAudioBank() {
    if (!mAudioBankLoaded) return;
    mAudioBankLoaded = false;
    if (mAudioBank[0] != '\0') cAudioManager::Instance().UnloadPropAudio(mAudioBank, this, 0.0f);
    mAudioBank[0] = '\0';
}

void cWeaponizedVehicle::ClearWeaponState() {
    mWeaponState = 0;
    mWeaponItem = nullptr;
    mWeaponDefinition = nullptr;
    mWeaponTimer = 0.0f;
    mWeaponFlagA = mWeaponFlagB = 0;
    mWeaponCount = 0;
    mWeaponValue = 0;
    mWeaponResetTime = mOwnerProp != nullptr && mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds()
                                                                              : 0.0f;
}

void cWeaponizedVehicle::Reset() {
    // The vehicle's own reset runs too, so that no zombie contact or seat state outlives it, and the
    // weapon comes back from the definition, which nothing sets again after a reset.
    cVehicle::Reset();
    ClearWeaponState();
    if (mOwnerProp != nullptr) TakeWeaponDefinition(mOwnerProp->mItemDef);
}

const cBaseItem* cWeaponizedVehicle::SetItemDefinition(const cBaseItem* definition) {
    const cBaseItem* result = cVehicle::SetItemDefinition(definition);
    TakeWeaponDefinition(mOwnerProp->mItemDef);
    return result;
}

void cWeaponizedVehicle::TakeWeaponDefinition(const cBaseItem* definition) {
    mWeaponItem = definition != nullptr ? definition->As<cWeaponizedVehicleItem>() : nullptr;
    mWeaponDefinition = nullptr;
    if (mWeaponItem == nullptr || mWeaponItem->mFireWeaponToMimic.GetLength() == 0) return;
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    const cAssetFactoryObject* found =
        environment != nullptr ? environment->FindItemDefinitionByHash(HashName(mWeaponItem->mFireWeaponToMimic.GetText()))
                               : nullptr;
    const auto* weapon = found != nullptr ? static_cast<const cBaseItem*>(found)->As<cWeaponItem>() : nullptr;
    if (weapon == nullptr) {
        dbLog("Vehicle %s: no weapon \"%s\" to mimic\n", mOwnerProp->GetName(), mWeaponItem->mFireWeaponToMimic.GetText());
        return;
    }
    mWeaponDefinition = weapon;
}

void cWeaponizedVehicle::SpawnAttachments(int32_t argument) {
    cVehicle::SpawnAttachments(argument);
    if (mWeaponItem == nullptr || mWeaponItem->mLauncherPropToThrow.GetLength() == 0) return;
    mProjectileQueue.Init(mOwnerProp->GetEnvironment(), mWeaponItem->mLauncherPropToThrow.GetText(),
                          mWeaponItem->mLauncherNumberOfThrowables, mOwnerProp->GetInstanceId());
}

void cWeaponizedVehicle::OnPropRemoved(cDynamicProp* removed) {
    if (removed != nullptr && removed == mTrackedProp) mTrackedProp = nullptr;
    mProjectileQueue.Forget(removed);
    cVehicle::OnPropRemoved(removed);
}

bool cWeaponizedVehicle::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cVehicle::SerializeChildren(stream, cursor, argument)) return false;
    if (!stream.IsReading()) {
        const cDynamicProp* queued = mProjectileQueue.GetCurrent();
        uint32_t count = queued != nullptr ? 1u : 0u;
        if (!SerializeU32(stream, cursor, count)) return false;
        if (count == 0) return true;
        uint32_t id = static_cast<uint32_t>(queued->GetInstanceId());
        return SerializeU32(stream, cursor, id);
    }
    uint32_t count = 0;
    if (!SerializeU32(stream, cursor, count)) return false;
    if (count == 0) return true;
    // The queue holds a single prop.
    if (count > 1) {
        dbLog("cWeaponizedVehicle::SerializeChildren: %u queued props refused\n", count);
        return false;
    }
    uint32_t id = 0;
    if (!SerializeU32(stream, cursor, id)) return false;
    const int32_t instanceId = static_cast<int32_t>(id);
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (instanceId == -1 || environment == nullptr) return true;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(instanceId);
    if (prop == nullptr || prop == mOwnerProp) return true;
    // A save or a peer names the prop: only the prop the launcher throws may be queued.
    const bool launcherProp = mWeaponItem != nullptr && mWeaponItem->mLauncherPropToThrow.GetLength() != 0 &&
                              prop->mItemDefHash == HashName(mWeaponItem->mLauncherPropToThrow.GetText());
    if (!launcherProp) {
        dbLog("cWeaponizedVehicle::SerializeChildren: prop 0x%x is not the launcher's prop\n", id);
        return false;
    }
    if (!MayTakeChild(*environment, *prop)) return false;
    mProjectileQueue.SetCurrent(prop);
    return true;
}

void cWeaponizedVehicle::Launch(const tProjectileInfo& info, int32_t nextInstanceId) {
    cDynamicProp* projectile = mProjectileQueue.TakeNext(nextInstanceId);
    if (projectile == nullptr) return;
    tProjectileInfo launch = info;
    launch.mProjectile = projectile;
    ProjectileLauncherFire(launch, BROADCAST_LOCAL_ONLY);
    cScene* scene = mOwnerProp->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr && info.mActor != nullptr)
        ai->GetHandlerServices().SetRenderLayerBits(projectile, info.mActor->GetPlayerIndex(),
                                                    cProjectileLauncher::LAUNCHED_RENDER_LAYER, false);
}
