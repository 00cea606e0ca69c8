// The neutral services of the broadcast handlers: props are made through the scene, effects through
// the AI manager, and the definitions answer what they hold.
#include "source/common/ai/handlerservices.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "library/movielib/common/frontendmoviemanager.h"

// Turns requests and questions from the broadcast handlers into calls on the scene, the AI
// managers and the special behaviour attached to a prop. Most prop calls take the same path: the
// prop's extension is fetched, asked through an As... method whether it is the wanted kind, and
// called only if it is. A missing object or a wrong kind is an ordinary case, which ends in no
// action or in a neutral answer such as false, zero or null. The manager queries that take no
// scene or AI manager of their own start from mScene, so they answer neutrally while that is null.
cDynamicProp* cHandlerServices::CreateItem(cScene* scene, const cPropCreationRequestBroadcastEvent& request) {
    return scene ? scene->CreateItem(request) : nullptr;
}

bool cHandlerServices::IsPortableItem(const cDynamicProp* prop) {
    // The definition decides, not the extension: a prop counts as portable here when its mItemDef
    // is a cPortableItem, while PortableOf below asks the live extension.
    return prop && AsItem<cPortableItem>(prop->mItemDef) != nullptr;
}

// True means that a gun was found and given the launch, false that the prop has none. The three
// launch methods each accept one kind of extension, so a false from one leaves the prop untouched
// and another can still be tried.
bool cHandlerServices::LaunchFromGun(cDynamicProp* prop, int32_t nextInstanceId, const tProjectileInfo& info) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    cProjectileLaunchingGun* gun = extension ? extension->AsProjectileLaunchingGun() : nullptr;
    if (!gun) return false;
    gun->Launch(info, nextInstanceId);
    return true;
}

void cHandlerServices::RequestVehicleFlip(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    if (cVehicle* vehicle = extension ? extension->AsVehicle() : nullptr) vehicle->RequestRighting();
}

bool cHandlerServices::LaunchFromLauncher(cDynamicProp* prop, int32_t nextInstanceId, const tProjectileInfo& info) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    cProjectileLauncher* launcher = extension ? extension->AsProjectileLauncher() : nullptr;
    if (!launcher) return false;
    launcher->Launch(info, nextInstanceId);
    return true;
}

bool cHandlerServices::LaunchFromVehicleWeapon(cDynamicProp* prop, int32_t nextInstanceId,
                                               const tProjectileInfo& info) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    cWeaponizedVehicle* vehicle = extension ? extension->AsWeaponizedVehicle() : nullptr;
    if (!vehicle) return false;
    vehicle->Launch(info, nextInstanceId);
    return true;
}

void cHandlerServices::ApplyDamage(cDynamicProp* prop, float damage, const COORD3* contact) {
    // The contact pointer is passed on as it comes, so a null contact reaches OnDamageEvent as
    // null.
    if (prop) prop->OnDamageEvent(damage, contact);
}

float cHandlerServices::GetThrowForce(const cDynamicProp* prop, cGameActor* thrower) {
    const cPortableItem* item = prop ? AsItem<cPortableItem>(prop->mItemDef) : nullptr;
    // The leading :: picks the free function; without it the name would find this member, which
    // takes a prop and not an item. Anything that is not a portable item gets 1.0, so a caller
    // that multiplies by the result leaves its value unchanged.
    return item ? ::GetThrowForce(*item, thrower) : 1.0f;
}

COORD3 cHandlerServices::GetActorPosition(const cGameActor* actor) {
    // A null actor gives the origin, which is also a valid place, so a caller that must tell the
    // two apart has to test the actor itself.
    return actor ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

float cHandlerServices::GetActorHeading(const cGameActor* actor) { return actor ? actor->GetHeading() : 0.0f; }

int32_t cHandlerServices::SpawnEffect(cAIManager& ai, int32_t id, int32_t actorIndex, int32_t soundKind,
                                      const COORD3& position, int32_t propId) {
    // The manager takes the actor as a const void*, so the index travels as the pointer's value
    // and is no address to read from. Going through intptr_t first widens it to pointer size with
    // its sign: 2 becomes pointer value 2, and -1 becomes a pointer with all bits set.
    return ai.SpawnEffect(id, reinterpret_cast<const void*>(static_cast<intptr_t>(actorIndex)), soundKind, position.x,
                          position.y, position.z, 0, propId);
}

void cHandlerServices::SetEffectTransform(cAIManager& ai, int32_t handle, const COORD3& position,
                                          const MATRIX44& axes) {
    ai.SetEffectTransform(handle, position, axes);
}

int32_t cHandlerServices::SpawnEffectOnZombie(cAIManager& ai, int32_t id, int32_t actorIndex, cZombieInfo* zombie,
                                              int32_t locator, int32_t propId) {
    // The cast keeps the bits of the index, so an actorIndex of -1 arrives as 0xFFFFFFFF. The
    // offset is zero, which puts no shift of its own on the locator.
    return ai.SpawnEffectOnZombie(id, static_cast<uint32_t>(actorIndex), zombie, locator, COORD3(0.0f, 0.0f, 0.0f),
                                  false, propId);
}

int32_t cHandlerServices::GetZombieAttachedProps(cZombieInfo* zombie, cDynamicProp** out, int32_t capacity) {
    if (zombie == nullptr) return 0;
    const int32_t count = zombie->GetAttachedPropCount();
    // Writing stops at the capacity, but the full count is returned. With five props attached and
    // room for three, out gets three entries and the answer is 5, so a caller must limit its loop
    // to the smaller of the two numbers.
    for (int32_t i = 0; i < count && i < capacity; ++i) out[i] = zombie->GetAttachedProp(i);
    return count;
}

int32_t cHandlerServices::SpawnTimedOnActor(cAIManager& ai, int32_t id, int32_t actorIndex, cGameActor* actor,
                                            int32_t locator, int32_t propId) {
    cEffectSpawner* effects = ai.GetEffectSpawner();
    // The actor fills only one of the target arguments and the others stay null. Without a spawner
    // the answer is -1, the value a caller has to expect in place of a handle.
    return effects ? effects->SpawnTimed(id, static_cast<uint32_t>(actorIndex), nullptr, actor, nullptr, locator,
                                         COORD3(0.0f, 0.0f, 0.0f), true, 0, -1, nullptr, propId)
                   : -1;
}

bool cHandlerServices::StartPropEffect(cAIManager& ai, int32_t id, int32_t actorIndex, cDynamicProp* prop,
                                       int32_t locator, int32_t subLocator, const tPropCollidedSnapshot&) {
    // Only success is reported: a handle of 0 or more becomes true and the handle itself is
    // dropped, so the caller cannot address the effect afterwards. The null test comes first, so
    // no spawn is attempted without a prop.
    return prop != nullptr &&
           ai.SpawnEffectOnProp(id, static_cast<uint32_t>(actorIndex), prop, locator, subLocator, nullptr) >= 0;
}

bool cHandlerServices::IsRemote(const cGameActor* actor) { return actor && actor->IsRemote(); }

// The :: matters here: without it the member would call itself without end instead of asking the
// global function.
bool cHandlerServices::IsOnlineCoop() { return ::IsOnlineCoop(); }

bool cHandlerServices::VolumeDemandsFreePlayers(const cTriggerVolumeProp* volume) {
    const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    // A volume without a definition demands nothing, the same answer as for one whose definition
    // is not cooperative.
    return definition != nullptr && definition->mCooperative;
}

bool cHandlerServices::IsMinigameRunning(int32_t minigame) {
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    // Without a manager the answer is false whatever number is asked for, so a missing manager
    // never matches an id by accident.
    return minigames && minigames->GetCurrentMiniGame() == minigame;
}

bool cHandlerServices::IsActiveOrMinigameRunning(int32_t minigame) {
    // An active arena is enough by itself: the minigame number is then not looked at, and the
    // answer is true for any value passed.
    return IsInMinigameArena() || IsMinigameRunning(minigame);
}

float cHandlerServices::GetZombieRenderHeading(const cZombieInfo* zombie) { return zombie ? zombie->mHeading : 0.0f; }

uint32_t cHandlerServices::GetItemNameHash(const cDynamicProp* prop) {
    const char* name = prop && prop->mItemDef ? prop->mItemDef->GetName() : nullptr;
    // 0 stands for no prop, no definition or no name, so two unnamed props compare as equal unless
    // the caller excludes 0 first.
    return name ? HashName(name) : 0;
}

bool cHandlerServices::HasPlayerStatus(const cGameActor* actor) { return actor && actor->IsPlayer(); }

void cHandlerServices::SetZombiePosition(cZombieInfo* zombie, const COORD3& position) {
    if (zombie) zombie->StorePosition(position);
}

namespace {
// The environment's spawn of the request, and the dynamic prop it made.
cDynamicProp* RequestSpawn(cScene* scene, const tPropSpawnRequest& request) {
    // The common path of SpawnZombieItem and SpawnHeldProp. The first uses the services' own
    // mScene, the second the scene its caller hands in.
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (!environment) return nullptr;
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    // The environment answers with an instance id and not with the object, so the prop is looked
    // up again by that id; -1 means the request made nothing and skips the lookup.
    cProp* prop = id == -1 ? nullptr : environment->GetPropByInstanceId(id);
    cProp* dynamic = prop ? prop->AsDynamicProp() : nullptr;
    // The downcast is valid only because AsDynamicProp has just answered for this prop. A prop of
    // another kind gives null here although it was spawned, so null does not prove that the world
    // is unchanged.
    return dynamic ? static_cast<cDynamicProp*>(dynamic) : nullptr;
}
}  // namespace

cDynamicProp* cHandlerServices::SpawnZombieItem(const tPropSpawnRequest& request) {
    return RequestSpawn(mScene, request);
}

// Seconds since the services were first asked.
float cHandlerServices::GetSceneTime() {
    // The static is set once, on the first call, and shared by every instance of the services.
    // That first call therefore returns about 0, and later ones the time since then; only
    // differences between two answers are meaningful, not the absolute value.
    static const tTicks start = ReadTimer();
    return TimerDeltaSeconds(start, ReadTimer());
}

void cHandlerServices::SetCurrentWeaponAction(cGameActor* actor, int32_t action) {
    if (actor) actor->GetStatusInfo().mCurrentAction = action;
}

void cHandlerServices::SetActorHealth(cGameActor* actor, float health, float) {
    if (actor) actor->GetStatusInfo().SetHealth(health);
}

cNPCItem* cHandlerServices::FindNPCDefinition(const char* name) {
    cItemManager* items = cItemManager::Instance();
    // An empty name is turned away with the null one, so it never reaches the lookup.
    if (!items || !name || !name[0]) return nullptr;
    // An item found under the name still has to be an NPC definition; one of another type comes
    // back as null, just like an unknown name.
    return AsItem<cNPCItem>(items->FindByName(name, nullptr));
}

// The spawn kind of a prop an NPC comes with.
constexpr uint32_t NPC_PROP_SPAWN_KIND = 4;

cDynamicProp* cHandlerServices::SpawnHeldProp(cScene* scene, const char* name, const COORD3& position, int32_t player,
                                              int32_t rawId) {
    tPropSpawnRequest request;
    request.Set(name, position, NPC_PROP_SPAWN_KIND, 0);
    // The instance id is built from the caller's player and raw id, so the caller, not this
    // method, is responsible for giving a pair that is not already in use.
    request.SetInstanceId(player, rawId);
    return RequestSpawn(scene, request);
}

void cHandlerServices::PlayExplosionPostEffect(bool near) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PlayExplosionPostEffect(near);
}

void cHandlerServices::PostActorAVEvent(cAIManager& ai, int32_t id, const tAIWord* values, int32_t count) {
    cAVManager* av = ai.GetAVManager();
    if (!av) return;
    // The event is a local that lives just for the dispatch below, and values must hold at least
    // count entries when it is built.
    const tAVValuesEvent event(id, values, count);
    av->DispatchEvent(event);
}

void cHandlerServices::SetUpBehaviours(cNPCItem* definition, cGameActor* npc) {
    // Only survivor definitions carry this step; for any other NPC definition, or none, the actor
    // is left as it is.
    if (cSurvivorItem* survivor = definition ? definition->As<cSurvivorItem>() : nullptr)
        survivor->SetUpBehaviours(npc);
}

void cHandlerServices::PrepareNPCStatus(cGameActor* npc, const COORD3& goToPoint) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // GetMember returns a general type, so the cast relies on the AI_MEMBER_NPC_AI slot holding a
    // cNPCAI. Registering another class under that slot would break this line without a compile
    // error.
    auto* npcAI = ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    // The point is stored only if the NPC already has mission logic. Nothing is kept for later, so
    // a call made before that logic exists has no effect.
    if (tNPCMissionLogic* logic = npcAI != nullptr && npc != nullptr ? npcAI->GetMissionLogic(npc) : nullptr)
        logic->mGotoPoint = goToPoint;
}

bool cHandlerServices::IsInMinigameArena() {
    const cMinigamesAssetManager* arena = mScene ? mScene->GetMinigamesAssetManager() : nullptr;
    return arena && arena->IsActive();
}

bool cHandlerServices::HoldsNonPickupObject(const cGameActor* actor) {
    // While the story is halted the answer is false even with something in hand, and the actor is
    // not examined.
    if (cTimeManager::IsStoryHalted() || actor == nullptr) return false;
    const cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // Three things must hold together: something is held, it is not a pickup candidate, and no
    // minigame arena is active. The same held object thus counts outside the arena and stops
    // counting inside it.
    return held != nullptr && !IsPickupCandidate(held) && !IsInMinigameArena();
}

bool cHandlerServices::IsKnownMovie(const char* name) { return cFrontendMovieManager::IsKnownMovie(name); }

void cHandlerServices::QueueMovie(const char* path, bool, float volume) {
    cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    if (movies == nullptr) return;
    // A full-screen movie from its file on heap 0, over black, skippable, at the event's volume.
    tMovieRequest request;
    // Only path and volume are set; everything else in the request keeps the defaults of
    // tMovieRequest, so changing those defaults changes these movies too.
    request.mPath = path;
    request.mVolume = volume;
    movies->Queue(request);
}

bool cHandlerServices::IsMoviePlaying() {
    const cFrontendMovieManager* movies = cFrontendMovieManager::Instance();
    return movies != nullptr && movies->IsPlaying();
}

// The game's stop is the queue's skip with the event's reason (2).
void cHandlerServices::StopMovie(int32_t parameter) {
    if (cFrontendMovieManager* movies = cFrontendMovieManager::Instance()) movies->Skip(parameter);
}

namespace {
cCinematicManager* Cinematics(cScene* scene) { return scene ? scene->GetCinematicManager() : nullptr; }
}  // namespace

bool cHandlerServices::IsCinematicLoaded() {
    cCinematicManager* cinematics = Cinematics(mScene);
    // Having a current cinematic is all that is asked. It says nothing about whether that
    // cinematic is exclusive, which the next two queries cover.
    return cinematics && cinematics->GetCurrentCinematic() != nullptr;
}

// This asks the scene, while IsExclusiveCinematicPlaying asks the cinematic manager. They are
// separate sources, so one should not be swapped for the other without checking both.
bool cHandlerServices::SceneReportsExclusiveCinematic() { return mScene && mScene->IsExclusiveCinematic(); }

bool cHandlerServices::IsExclusiveCinematicPlaying() {
    const cCinematicManager* cinematics = Cinematics(mScene);
    return cinematics && cinematics->IsExclusiveCinematicPlaying();
}

void cHandlerServices::RequestCinematicSkip() {
    if (cCinematicManager* cinematics = Cinematics(mScene)) cinematics->RequestSkip();
}

void cHandlerServices::SkipCinematic() {
    if (cCinematicManager* cinematics = Cinematics(mScene)) cinematics->SkipCinematic();
}

namespace {
// Null covers a missing prop, a prop without an extension and an extension of another kind. The
// prop may be const, yet the station returned is not: read-only callers keep it in a const pointer
// by their own choice. The sibling helpers for portables, doors, pushables and slot machines
// follow the same pattern.
cComboStation* StationOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    return extension ? extension->AsComboStation() : nullptr;
}
}  // namespace

namespace {
cPortableProp* PortableOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    return extension ? extension->AsPortableProp() : nullptr;
}
}  // namespace

bool cHandlerServices::BreakPortableProp(const cPropBreakageBroadcastEvent& event) {
    cPortableProp* portable = PortableOf(event.mProp);
    // False has two meanings: the prop is not portable, or SpawnPieces itself answered false.
    return portable != nullptr && portable->SpawnPieces(event);
}

void cHandlerServices::AttachPropToZombie(cDynamicProp* prop, cZombieInfo* zombie, int32_t bone, const COORD3& offset,
                                          const QUAT& rotation, int32_t locator) {
    cPortableProp* portable = PortableOf(prop);
    if (portable == nullptr) return;
    tPortableAttachInfo info;
    info.mZombie = zombie;
    info.mAttachPoint = bone;
    info.mRotation = rotation;
    info.mOffset = offset;
    // -1 is the caller's sign for no locator and becomes hash 0. Other values keep their bits, so
    // -2 turns into 0xFFFFFFFE, and a locator of 0 cannot be told from none.
    info.mLocatorHash = locator == -1 ? 0u : static_cast<uint32_t>(locator);
    portable->AttachToZombie(info);
}

namespace {
cDoor* DoorOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    return extension ? extension->AsDoor() : nullptr;
}
}  // namespace

namespace {
cPushable* PushableOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop ? prop->GetExtension() : nullptr;
    return extension ? extension->AsPushable() : nullptr;
}
}  // namespace

bool cHandlerServices::PushableCarries(const cDynamicProp* pushable, const cZombieInfo* zombie) {
    const cPushable* seats = PushableOf(pushable);
    if (seats == nullptr || zombie == nullptr) return false;
    // Seats are compared by pointer, from 0 up to the attached count, and the search ends at the
    // first match; an empty cart skips the loop and answers false.
    for (int32_t seat = 0; seat < seats->GetNumZombiesAttached(); ++seat)
        if (seats->GetAttachedZombie(seat) == zombie) return true;
    return false;
}

bool cHandlerServices::PushableCarriesAny(const cDynamicProp* pushable) {
    const cPushable* seats = PushableOf(pushable);
    return seats != nullptr && seats->GetNumZombiesAttached() > 0;
}

void cHandlerServices::AttachZombieToPushable(cDynamicProp* pushable, cZombieInfo* zombie) {
    if (cPushable* seats = PushableOf(pushable)) seats->AttachZombie(zombie);
}

void cHandlerServices::DetachZombieFromPushable(cDynamicProp* pushable, cZombieInfo* zombie) {
    if (cPushable* seats = PushableOf(pushable)) seats->DetachZombie(zombie);
}

cGameActor* cHandlerServices::GetPushableUser(const cDynamicProp* pushable) {
    const cPushable* seats = PushableOf(pushable);
    return seats != nullptr ? seats->GetPusher() : nullptr;
}

void cHandlerServices::SetPushableUser(cDynamicProp* pushable, cGameActor* actor) {
    cPushable* cart = PushableOf(pushable);
    if (cart == nullptr) return;
    // A null actor means letting go, but SetPusher needs to know who leaves, so the current pusher
    // is read back and passed with false. If nobody is pushing, nothing is called.
    if (actor != nullptr) {
        cart->SetPusher(actor, true);
    } else if (cGameActor* pusher = cart->GetPusher()) {
        cart->SetPusher(pusher, false);
    }
}

bool cHandlerServices::IsPushableLinkedToActor(const cDynamicProp* pushable) {
    const cPushable* cart = PushableOf(pushable);
    return cart != nullptr && cart->GetParentActor() != nullptr;
}

void cHandlerServices::SetPusher(cDynamicProp* prop, cZombieInfo* zombie) {
    // Here the zombie becomes the cart's rider, the link that DropPushable and ReleaseAttachments
    // undo. The actor who pushes is a separate link, set through SetPushableUser.
    if (cPushable* cart = PushableOf(prop)) cart->SetRider(zombie);
}

void cHandlerServices::DropPushable(cZombieInfo* zombie, cDynamicProp* prop) {
    cPushable* cart = PushableOf(prop);
    if (cart == nullptr || zombie == nullptr) return;
    // The zombie loses the prop whoever rides it, and only then is the rider examined. If A lets
    // go while B is the rider, A is detached and B stays. A prop that is not pushable returned
    // earlier, so it is not detached here at all.
    zombie->DetachProp(prop);
    // Another zombie may ride it by now: only the rider that lets go frees it.
    if (cart->GetRider() == zombie) cart->ReleaseRider();
}

void cHandlerServices::ReleaseAttachments(cDynamicProp* prop) {
    // Unlike DropPushable, this frees the rider without comparing it with a given zombie, and it
    // does not call DetachProp on any zombie.
    if (cPushable* cart = PushableOf(prop)) cart->ReleaseRider();
}

ePropExtension cHandlerServices::GetExtension(const cDynamicProp* prop) {
    // The kinds are tested in this order and the first match is the answer. NONE means only that
    // it is none of these three: a portable prop or a slot machine also gives NONE.
    if (DoorOf(prop)) return ePropExtension::DOOR;
    if (PushableOf(prop)) return ePropExtension::PUSHABLE;
    return StationOf(prop) ? ePropExtension::COMBO_STATION : ePropExtension::NONE;
}

int32_t cHandlerServices::GetStationState(const cDynamicProp* station) {
    const cComboStation* combo = StationOf(station);
    // 0 also stands for a prop that is no station, so ask GetExtension first where the difference
    // matters.
    return combo ? combo->GetAccessState() : 0;
}

void cHandlerServices::SetStationState(cDynamicProp* station, int32_t state) {
    if (cComboStation* combo = StationOf(station)) combo->SetAccessState(state);
}

bool cHandlerServices::IsStationBusy(const cDynamicProp* station) {
    const cComboStation* combo = StationOf(station);
    return combo && combo->IsBusy();
}

cGameActor* cHandlerServices::GetStationOwner(const cDynamicProp* station) {
    const cComboStation* combo = StationOf(station);
    return combo ? combo->GetAccessOwner() : nullptr;
}

void cHandlerServices::SetStationOwner(cDynamicProp* station, cGameActor* actor) {
    if (cComboStation* combo = StationOf(station)) combo->SetAccessOwner(actor);
}

void cHandlerServices::SetStationBusy(cDynamicProp* station, bool busy) {
    if (cComboStation* combo = StationOf(station)) combo->SetBusy(busy);
}

int32_t cHandlerServices::GetStationKind(const cDynamicProp* station) {
    const cComboStation* combo = StationOf(station);
    return combo ? combo->GetStationType() : 0;
}

int32_t cHandlerServices::GetStationSlotCount(const cDynamicProp* station) {
    const cComboStation* combo = StationOf(station);
    return combo ? combo->GetSlotCount() : 0;
}

void cHandlerServices::MarkStation(cGameActor* actor, cDynamicProp* station, bool mark) {
    if (!actor || !StationOf(station)) return;
    // Unmarking stores null over whatever the actor remembers, even if that is a different
    // station. The prop passed must still be a real station, as the test above otherwise returns
    // before anything is cleared.
    GetComboStationServices().SetRememberedStation(*actor, mark ? station : nullptr);
}

void cHandlerServices::PlaceInStation(cDynamicProp* station, cGameActor* actor, cDynamicProp* item, int32_t slot) {
    cComboStation* combo = StationOf(station);
    if (!combo || !item) return;
    combo->OnItemPlaced(actor, slot, item);
    // The station may decline the item, so the slot is read back after the placement and the bit
    // is set only if the item is really there. Setting it beforehand would mark an item that no
    // slot holds.
    if (combo->GetSlotProp(slot) == item) item->mStateBits |= COMBO_STATE_ON_STATION;
}

void cHandlerServices::TakeFromStation(cDynamicProp* station, cDynamicProp* item, int32_t slot) {
    // The item's bit is cleared even if the station is missing, and the slot is released even if
    // the item is null, as the two halves do not depend on each other. The cast is there because ~
    // works on an int, which has to be narrowed back to the eight state bits.
    if (item) item->mStateBits &= static_cast<uint8_t>(~COMBO_STATE_ON_STATION);
    if (cComboStation* combo = StationOf(station)) combo->ReleaseSlot(slot);
}

void cHandlerServices::DoorUse(cDynamicProp* prop, cGameActor* actor, int32_t playLockedSound) {
    // The flag arrives as an integer and any value other than 0 counts as true, here and in the
    // other door calls.
    if (cDoor* door = DoorOf(prop)) door->AttemptOpen(actor, playLockedSound != 0);
}

void cHandlerServices::DoorChangeState(cDynamicProp* prop, cGameActor* actor, int32_t instant, int32_t ignored,
                                       int32_t depth) {
    // Despite the general name, this only ever closes the door; opening goes through DoorOpen or
    // DoorOpenByWidth.
    if (cDoor* door = DoorOf(prop)) door->Close(actor, instant != 0, ignored, depth);
}

void cHandlerServices::DoorSetCooperative(cDynamicProp* prop, bool cooperative) {
    if (cDoor* door = DoorOf(prop)) door->SetCooperative(cooperative);
}

void cHandlerServices::DoorOpen(cDynamicProp* prop, cGameActor* actor, int32_t instant, int32_t direction,
                                int32_t playLockedSound, int32_t depth) {
    if (cDoor* door = DoorOf(prop)) door->Open(actor, instant != 0, direction, playLockedSound != 0, depth);
}

bool cHandlerServices::DoorSideQuery(cDynamicProp* prop, cGameActor* actor) {
    const cDoor* door = DoorOf(prop);
    return door && door->CanUserAnimate(actor);
}

COORD3 cHandlerServices::GetDoorExitPosition(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    // The origin is returned for a prop that is no door, so a caller must be sure of the door
    // before moving anyone to the result. The same holds for GetDoorUsePosition.
    return door ? door->GetExitPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 cHandlerServices::GetDoorUsePosition(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    return door ? door->GetUsePosition() : COORD3(0.0f, 0.0f, 0.0f);
}

bool cHandlerServices::DoorHasUsePositionFlag(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    // A door may have no placement, so it is tested before the flag is read; such a door answers
    // false.
    return door && door->GetPlacement() && door->GetPlacement()->mMoveVardoOnOpen;
}

bool cHandlerServices::DoorIsAnimationFree(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    return door && door->IsDontMoveCameraOrPlayer();
}

bool cHandlerServices::DoorIsLocked(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    return door && door->GetState() == cDoor::STATE_LOCKED;
}

void cHandlerServices::PlayDoorEvent(cDynamicProp* prop, bool linked) {
    cDoor* door = DoorOf(prop);
    // A linked event plays on the sibling in place of this door, not on both. If there is no
    // sibling the pointer becomes null and nothing plays; there is no fallback to the door itself.
    if (door && linked) door = door->GetSibling();
    if (door) door->PlayDoorEvent();
}

void cHandlerServices::DoorOpenByWidth(cDynamicProp* prop, cGameActor* actor, float width) {
    if (cDoor* door = DoorOf(prop)) door->HandleOpenRequest(actor, width);
}

void cHandlerServices::DoorCloseByWidth(cDynamicProp* prop, cGameActor* actor, float width) {
    if (cDoor* door = DoorOf(prop)) door->HandleCloseRequest(actor, width);
}

bool cHandlerServices::DoorCanPass(cDynamicProp* prop, cGameActor* actor) {
    const cDoor* door = DoorOf(prop);
    // The neutral answer is true here, against false in the other door queries: a prop that is no
    // door does not hold anyone back.
    return !door || door->CanPass(actor);
}

const char* cHandlerServices::GetDoorDefinitionName(cDynamicProp* prop) {
    const cDoor* door = DoorOf(prop);
    // Without a door or placement the result is an empty string and not null, so that case can be
    // compared as text directly.
    return door && door->GetPlacement() ? door->GetPlacement()->GetName() : "";
}

void cHandlerServices::DoorOperation(cDynamicProp* prop, cGameActor* actor, int32_t kind) {
    cDoor* door = DoorOf(prop);
    if (!door) return;
    // Only teleport and unlock are acted on; any other kind passes both tests and leaves the door
    // unchanged. The actor matters for the teleport alone.
    if (kind == cDoor::KIND_TELEPORT) door->Teleport(actor);
    if (kind == cDoor::KIND_UNLOCK) door->Unlock();
}

void cHandlerServices::OnStationPanHeated(cDynamicProp* station) {
    if (cComboStation* combo = StationOf(station)) combo->OnPanHeated();
}

void cHandlerServices::OnStationMixComplete(cDynamicProp* station) {
    if (cComboStation* combo = StationOf(station)) combo->OnMixComplete();
}

void cHandlerServices::BuildCombination(cDynamicProp* station, cGameActor* actor,
                                        const cCreateCombinationPropBroadcastEvent& event, cDynamicProp* result) {
    if (cComboStation* combo = StationOf(station)) combo->OnCombinationCreated(actor, event, result);
}

void cHandlerServices::ResetStation(cDynamicProp* station, cGameActor* actor) {
    if (cComboStation* combo = StationOf(station)) combo->ReleaseResult(actor);
}

void cHandlerServices::ClearBuildMarker(cDynamicProp* station) {
    if (cComboStation* combo = StationOf(station)) combo->SetBuildState(0);
}

// ---- Slot machines ----

namespace {
cSlotMachine* SlotMachineOf(const cDynamicProp* prop) {
    // Only AsSlotMachine is asked. The huge machine has its own query, AsSlotMachineHuge, which
    // ActivateMachine uses separately.
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsSlotMachine() : nullptr;
}
}  // namespace

bool cHandlerServices::IsSlotMachine(const cDynamicProp* prop) { return SlotMachineOf(prop) != nullptr; }

void cHandlerServices::SeatZombieAtSlotMachine(cDynamicProp* prop, cZombieInfo* zombie) {
    // The second argument is true only for a zombie that has an mBodyPart. The null test in front
    // of it lets a null zombie pass through as null and false without being read.
    if (cSlotMachine* machine = SlotMachineOf(prop))
        machine->AttachZombie(zombie, zombie != nullptr && zombie->mBodyPart != nullptr);
}

void cHandlerServices::FreeSlotMachine(cDynamicProp* prop) {
    if (cSlotMachine* machine = SlotMachineOf(prop)) machine->DetachZombie();
}

bool cHandlerServices::ActivateMachine(cDynamicProp* prop, cGameActor* actor) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    if (extension == nullptr) return false;
    // The first kind that answers is activated and the rest are not asked. True means that a
    // machine was found and called, not that it accepted the actor.
    if (cSlotMachine* machine = extension->AsSlotMachine()) {
        machine->Activate(actor);
        return true;
    }
    if (cSlotMachineHuge* huge = extension->AsSlotMachineHuge()) {
        huge->Activate(actor);
        return true;
    }
    if (cVendingMachine* vending = extension->AsVendingMachine()) {
        vending->OnMachineActivate(actor);
        return true;
    }
    return false;
}

// ---- Microgame booths ----

void* cHandlerServices::GetMicroGame(const cDynamicProp* prop) {
    // The booth leaves as a void*, and the methods below cast it straight back to cMicroGame*.
    // That works only for a pointer that began as a cMicroGame*, so an override must not return
    // another type or a pointer to a base class.
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsMicroGame() : nullptr;
}

bool cHandlerServices::MicroGameHasScreen(void* microgame) {
    return microgame != nullptr && static_cast<cMicroGame*>(microgame)->GetDefinition() != nullptr;
}

bool cHandlerServices::EconomyMicroGameQuery(void* microgame) {
    // Busy is asked by microgame type and not by booth, so two booths of the same type get the
    // same answer.
    return microgame != nullptr &&
           GetMicroGameServices().IsMicroGameBusy(static_cast<cMicroGame*>(microgame)->GetMicroGameType());
}

int32_t cHandlerServices::GetMicroGameValue(void* microgame) {
    // A null booth gives price 0, but IsMicroGameFree answers false for it, so a zero from here
    // must not be read as free.
    return microgame != nullptr ? static_cast<cMicroGame*>(microgame)->GetStartPrice() : 0;
}

bool cHandlerServices::IsMicroGameFree(void* microgame) {
    return microgame != nullptr && static_cast<cMicroGame*>(microgame)->IsFree();
}

void cHandlerServices::RunMinigameStep(eMinigameStep step, const tMinigameStepArgs& args) {
    // Only the microgame start and stop are handled here; every other step returns before the
    // arguments are touched.
    if (step != eMinigameStep::MICROGAME_START && step != eMinigameStep::MICROGAME_STOP) return;
    // The prop's own booth, whatever GetMicroGame of a derived service answers.
    cDynamicPropExtension* extension = args.mProps[0] != nullptr ? args.mProps[0]->GetExtension() : nullptr;
    cMicroGame* booth = extension != nullptr ? extension->AsMicroGame() : nullptr;
    // Start and stop share one call, told apart by the flag: true for a start, false for a stop.
    // The actor is the first one in the arguments and goes on unchecked, so it may be null.
    if (booth != nullptr) booth->OnStartEnd(args.mActors[0], step == eMinigameStep::MICROGAME_START);
}

// ---- Pawn shop displays and poker tables ----

void cHandlerServices::ActivatePawnShopDisplay(cDynamicProp* prop, cGameActor* buyer, int32_t localPlayer,
                                               int32_t instanceId) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cPawnShopDisplay* display = extension != nullptr ? extension->AsPawnShopDisplay() : nullptr;
    if (display == nullptr) return;
    // Valid local players are 0 to 3. A value of -1 or 4 is logged and dropped before the
    // purchase, so the display never sees it. This test follows the display lookup, so a prop that
    // is no display returns without a log line.
    if (localPlayer < 0 || localPlayer > 3) {
        dbPrintf("PawnShopDisplayActivate: local player %d is not a player, ignored\n", localPlayer);
        return;
    }
    display->OnPurchase(buyer, localPlayer, instanceId);
}

void cHandlerServices::EngageActor(cDynamicProp* prop, cGameActor* actor) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    if (extension == nullptr) return;
    // The engaged object takes the actor in by its own use: a seat at the table, the cannon, the ball.
    if (cPokerTable* table = extension->AsPokerTable())
        table->Use(actor);
    else if (cCannon* cannon = extension->AsCannon())
        cannon->Use(actor);
    else if (cRollable* rollable = extension->AsRollable())
        rollable->Use(actor);
}

bool cHandlerServices::ApplyQueenBeeChange(cDynamicProp* prop, int32_t kind, cGameActor* actor,
                                           const COORD3& position) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cQueenBee* bee = extension != nullptr ? extension->AsQueenBee() : nullptr;
    if (bee == nullptr) return false;
    bee->ApplyBehaviourChange(kind, actor, position);
    // True says that the prop is a queen bee and was given the change; the kind is not checked
    // here, so an unknown one still returns true.
    return true;
}
