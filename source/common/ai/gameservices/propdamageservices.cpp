// The prop damage answers, each from the subsystem that owns it.
#include "source/common/ai/gameservices/propdamageservices.h"

#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/zonemanager/asyncobjectcreator.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "source/common/ai/zonemanager/zoneunloader.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

// Answers dynamic prop damage by following pointers from the prop, actor or scene it is handed to
// the subsystem that knows, testing each link for null. The simple queries only read. The effect,
// sound, collection and detach calls pass the event on to its owner. The streaming calls change
// shared level state: one moves a prop's definition to a new id and keeps the zone lists in step,
// the other ties a row of the object creator to a file request.
cGamePropDamageServices gServices;

// Null covers both a prop without an item definition and one whose item is of another kind, so
// callers need a single test.
const cPhysicsItem* PhysicsItemOf(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr ? prop.mItemDef->As<cPhysicsItem>() : nullptr;
}

}  // namespace

// Only the scene's local user is considered. The result is the prop that owns the vehicle object,
// not the vehicle itself, and is null while that player's controller has no vehicle.
const cDynamicProp* cGamePropDamageServices::GetPlayerVehicleProp(const cScene* scene) {
    const cPlayerActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const cVehicle* vehicle = player != nullptr ? player->GetController().GetVehicle() : nullptr;
    return vehicle != nullptr ? vehicle->GetOwner() : nullptr;
}

bool cGamePropDamageServices::HasDriver(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    const cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    return vehicle != nullptr && vehicle->GetDriver() != nullptr;
}

// The answer is an ordered comparison, so it depends on the values of the fuse states: a state
// added to cExplosive counts as lit when its value is FUSE_LIT_HERE or higher.
bool cGamePropDamageServices::IsExplosiveLit(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    const cExplosive* explosive = extension != nullptr ? extension->AsExplosive() : nullptr;
    // Lit here or elsewhere, detonating or gone off: every state past idle.
    return explosive != nullptr && explosive->GetFuseState() >= cExplosive::FUSE_LIT_HERE;
}

bool cGamePropDamageServices::IsAnimationEventActive(const cGameActor& actor, uint32_t event) {
    return actor.HasActiveAnimEvent(event);
}

bool cGamePropDamageServices::IsEffectRunning(const cDynamicProp& prop, int32_t code) {
    return prop.IsEffectRunning(code);
}

bool cGamePropDamageServices::IsActorBusy(const cGameActor& actor) { return actor.IsBusyWithSpecialState(); }

bool cGamePropDamageServices::HasPortableHolder(const cDynamicProp& prop) { return prop.IsHeldOrAttached(); }

void cGamePropDamageServices::PlayDestructionEffect(cDynamicProp& prop, int32_t player) {
    const cPhysicsItem* item = PhysicsItemOf(prop);
    if (item == nullptr) return;
    for (const cPhysicsItem::tPropEffect& entry : item->mPropEffects) {
        // An entry with effect 0 is skipped without ending the search, while the first real one
        // ends it. With destroyed entries of effects 0, 12 and 30, in that order, only 12 is
        // spawned.
        if (entry.mOnCondition != EFFECT_TRIGGER_DESTROYED || entry.mPyroEffect == 0) continue;
        // A one-shot: the prop keeps no handle of it.
        int32_t handle = -1;
        prop.SpawnEffectAtLocator(handle, entry.mPyroEffect, entry.mLocator, static_cast<uint32_t>(entry.mLocatorIndex),
                                  player);
        return;
    }
}

bool cGamePropDamageServices::HasSecondaryBank(const cDynamicProp& prop) {
    const cPhysicsItem* item = PhysicsItemOf(prop);
    return item != nullptr &&
           (static_cast<uint32_t>(item->mAudioActionBits) & cDynamicProp::ITEM_AUDIO_SECONDARY_BANK) != 0;
}

void cGamePropDamageServices::PlayDamageSound(cDynamicProp& prop, const char* event, const char* bank) {
    // The transform is required because the sound is placed at the prop's position; without it or
    // either name nothing is posted.
    if (event == nullptr || bank == nullptr || prop.mTransform == nullptr) return;
    cAudioEvent sound("PropEvent");
    sound.SetAsset(event, bank);
    sound.SetPosition(prop.mTransform->mPosition);
    // A prop nobody carries sounds in the default mix.
    const cGameActor* carrier = prop.GetParentAsActor();
    sound.SetSubMixPostfix(carrier != nullptr ? GetActorAudioRole(carrier) : "Default");
    cAudioManager::Instance().PostEvent(sound, 0);
}

void InstallPropDamageServices() { SetPropDamageServices(&gServices); }
// This clears the slot whatever it holds, so it belongs after the last scene has finished with
// these services.
void RemovePropDamageServices() { SetPropDamageServices(nullptr); }

void cGamePropDamageServices::NotifyPrestigeOfDestroyedProp(cDynamicProp& prop) {
    // The neon fish collection is tried only when the television report returns false, so a prop
    // accepted as a television is not offered a second time.
    if (!ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_TELEVISIONS, prop))
        ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_NEON_FISH, prop);
}

void cGamePropDamageServices::OnChildPropDestroyed(cDynamicProp& parent, cDynamicProp& child) {
    cAIManager* ai = parent.mScene != nullptr ? parent.mScene->GetAIManager() : nullptr;
    // The manager is found through the parent's scene, not the child's; a parent without a scene
    // gets no detach call.
    if (cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr)
        attachments->OnPropDetachProp(&parent, &child);
}

namespace {
// The level is reached through the prop's own scene, whereas the texture load and the level
// channel use the process-wide cLevel instance.
cLevel* LevelOf(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetLevel() : nullptr;
}
}  // namespace

int32_t cGamePropDamageServices::GetStreamedDefinitionIndex(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->GetStreamedPropValue(prop) : -1;
}

bool cGamePropDamageServices::MoveStreamedDefinition(cDynamicProp& prop, int32_t index) {
    cLevel* level = LevelOf(prop);
    cPropDefManager* definitions = level != nullptr ? level->GetPropDefManager() : nullptr;
    // An id of -1 marks a prop without a streamed definition, which has nothing to move.
    if (definitions == nullptr || prop.mPropDefIndex == -1) return false;
    const int32_t old = prop.mPropDefIndex;
    // The new id is obtained before anything else is touched. When none is given, the prop keeps
    // its old id and the zone lists are left alone, so a false return needs no undoing here.
    const int32_t moved = definitions->Reassign(old, &prop, index);
    if (moved < 0) return false;
    prop.mPropDefIndex = moved;
    // The lists name the prop by its id: the one that held the old id holds the new one, so the
    // unloader never streams out, nor the loader issues, an id that names nothing.
    cZoneUnloader* unloader = level->GetUnloader();
    cZoneStreamingLoader* loader = level->GetStreamingLoader();
    // Each removal doubles as the membership test: the new id is added only to a list that really
    // held the old one, and an id found in the unloader is not looked for in the loader.
    if (unloader != nullptr && unloader->Remove(cZoneStreamingLoader::STREAMED_PROP_ZONE, old)) {
        // The new entry goes in one past the unloader's threshold, whatever value the old entry
        // had: a threshold of 30 gives 31.
        unloader->Push(cZoneStreamingLoader::STREAMED_PROP_ZONE, moved, unloader->GetThreshold() + 1);
    } else if (loader != nullptr && loader->Remove(cZoneStreamingLoader::STREAMED_PROP_ZONE, old, true, true)) {
        // The priority is read afresh from the prop's transform, not carried over from the removed
        // entry; without a transform it is 0.
        const int32_t priority = prop.mTransform != nullptr ? prop.mTransform->mStreamPriority : 0;
        loader->Add(cZoneStreamingLoader::STREAMED_PROP_ZONE, moved, priority, true, true);
    }
    return true;
}

bool cGamePropDamageServices::QueueTextureLoad(uint32_t request, const char* name, int32_t kind, int32_t resultKind,
                                               uint32_t flags) {
    // The load's kind and flags are the texture set's own, which the row and its file request imply.
    (void)kind, (void)flags;
    cLevel* level = cLevel::Instance();
    cAsyncObjectCreator* creator = level != nullptr ? level->GetObjectCreator() : nullptr;
    cZoneManager* zones = level != nullptr ? level->GetZoneManager() : nullptr;
    if (creator == nullptr || zones == nullptr || name == nullptr) return false;
    const int32_t models = level->GetHeapIndex(cLevel::HEAP_STREAMING_WORLD);
    // The row comes before the file request because the request carries the row's index. A
    // negative index means no row was taken, so that exit has nothing to release.
    const int32_t row = creator->AddRequest(ASYNCROW_ALTERNATE_TEXTURE_SET, models,
                                            level->GetHeapIndex(cLevel::HEAP_SW_TEXTURE),
                                            level->GetHeapIndex(cLevel::HEAP_SW_COPIED_DATA), models, MEM_PERM);
    if (row < 0) return false;
    // The id and the expected asset are filled in before the file is queued, so the request never
    // refers to a half-described row.
    creator->GetRow(row)->mId = request;
    creator->AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
    // Only the low seven bits are kept, the same value GetLevelChannel returns: level id 130 gives
    // 2, and ids 128 apart share a counter.
    const uint32_t counter = static_cast<uint32_t>(level->GetLevelId()) & 0x7Fu;
    if (!zones->QueueFileLoad(counter, row, 2, resultKind, name)) {
        // A row whose file was refused would wait for ever.
        *creator->GetRow(row) = tAsyncObjectRow{};
        return false;
    }
    return true;
}

int32_t cGamePropDamageServices::GetLevelChannel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() & 0x7F : 0;
}
