// The actor manager. Its pools are built once per scene; spawning and despawning never allocate.
#include "source/common/core/actormanager.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "library/audiolib/common/audiomessage.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiocontextlocator.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/game.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/renderview.h"

// While this is false, Render, DrawView, RenderSecondPass and RenderOverlays return at once.
// Updates, PreRender and DrawDebug do not look at it.
bool gDrawActors = true;

// Converts an NPC slot to the combined index that GetActor takes, in which the NPCs follow the
// players directly. With four players, slot 0 would be 4 and slot 3 would be 7. It is not an index
// into mSlots, which has one extra entry between the two groups. A slot out of range gives -1.
int32_t ActorSlotIndex(int32_t npcSlot) {
    return npcSlot >= 0 && npcSlot < NUM_NPC_SLOTS ? npcSlot + MAX_USER_PLAYERS : -1;
}

namespace {

// Every NPC slot has a 112-bone actor skeleton and a 28-joint face rig; the other rigs are those of
// character model 0.
constexpr int32_t NPC_SKELETON_BONES = 112;
constexpr int32_t NPC_FACE_JOINTS = 28;
constexpr int32_t MESSAGE_ACTIVATE = 62;
constexpr int32_t MESSAGE_ACTIVATE_ARGUMENT = 3;

// Distances stay squared to avoid the square root, so anything compared with them must be squared
// as well.
float DistanceSquared(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }

float MillisecondsSince(tTicks start) { return TimerDeltaSeconds(start, ReadTimer()) * 1000.0f; }

// The constructor installs this as gActorModelRequest. Without a character manager it clears the
// pending flag along with returning null, so the caller can tell "no model" from "a model is on
// its way". The flag pointer may be null.
cModel* RequestActorModel(const cGameActor* actor, bool* pending) {
    cCharacterManager* characters = cAssetManager::GetCharacterManager();
    if (characters == nullptr) {
        if (pending != nullptr) *pending = false;
        return nullptr;
    }
    return characters->RequestModelInstance(actor, pending);
}

// The constructor installs this as gActorSlotUsage. Without a character manager the usage is 0 and
// both outputs are zeroed, so the caller does not read values that were never set. Either pointer
// may be null in that case.
uint32_t ActorSlotUsage(const cGameActor* actor, uint32_t* heapSize, uint32_t* geometryBytes) {
    cCharacterManager* characters = cAssetManager::GetCharacterManager();
    if (characters != nullptr) return characters->GetRegisteredSlotUsage(actor, heapSize, geometryBytes);
    if (heapSize != nullptr) *heapSize = 0;
    if (geometryBytes != nullptr) *geometryBytes = 0;
    return 0;
}

// What the actors draw into: the render view's number, kind, frustum and camera, the render frame.
tActorView MakeActorView(const cRenderView* view) {
    tActorView out;
    out.mFrameNumber = cSubmitRender::Instance().GetFrameNumber();
    // Without a render view the actors still get a usable main view: the number and the frame are
    // filled in, and the other fields keep their defaults.
    if (view == nullptr) {
        out.mNumber = tActorView::MAIN_VIEW;
        return out;
    }
    out.mNumber = view->GetViewNumber();
    out.mKind = view->GetKind();
    // This points into the render view and is not a copy, so the result must not be used after the
    // view is gone.
    out.mFrustum = &view->GetFrustum();
    out.mCamera = view->GetCameraTransform();
    return out;
}

}  // namespace

cActorManager::cActorManager(cScene* scene) : cActorManager(scene, tPoolSizes{}) {}

// Register returns 0 on success. The outcome is remembered so that the destructor unregisters just
// what was registered.
cActorManager::cActorManager(cScene* scene, const tPoolSizes& sizes) : mScene(scene) {
    mRegistered = cAudioContextManagerLocator::Instance().Register(this) == 0;
    // The actors' model instances come from the character manager.
    gActorModelRequest = RequestActorModel;
    gActorSlotUsage = ActorSlotUsage;
    Build(sizes);
}

// Creates the pools, publishes them, constructs the actors of all slots, withdraws the pools and
// resets the actors. The order matters: the constructors need the published pools, and the NPC
// rigs take their sizes from player 0, who must exist first.
void cActorManager::Build(const tPoolSizes& sizes) {
    // A negative size counts as 0, and a pool of size 0 is not allocated at all.
    mJointPool.mCapacity = sizes.mJoints > 0 ? sizes.mJoints : 0;
    mWorkspacePool.mCapacity = sizes.mWorkspaces > 0 ? sizes.mWorkspaces : 0;
    mPoseTagPool.mCapacity = sizes.mPoseTags > 0 ? sizes.mPoseTags : 0;
    if (mJointPool.mCapacity) {
        mJointPool.mRecords = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) tPoseJoint[mJointPool.mCapacity];
    }
    if (mWorkspacePool.mCapacity) {
        mWorkspacePool.mRecords = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimStateWorkspace[mWorkspacePool.mCapacity];
    }
    if (mPoseTagPool.mCapacity) {
        mPoseTagPool.mRecords = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cPoseTag[mPoseTagPool.mCapacity];
    }
    // A pool without records must not claim a capacity. After these lines a capacity above 0 means
    // that there are records behind it, also when an allocation gave null.
    if (!mJointPool.mRecords) mJointPool.mCapacity = 0;
    if (!mWorkspacePool.mRecords) mWorkspacePool.mCapacity = 0;
    if (!mPoseTagPool.mRecords) mPoseTagPool.mCapacity = 0;
    // The actor constructors draw on the published pools; a pool that runs out is refused and the
    // records come from the heap instead.
    gCurrentJointPool = &mJointPool;
    gCurrentWorkspacePool = &mWorkspacePool;
    gCurrentPoseTagPool = &mPoseTagPool;
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        mSlots[i].mActor = new (MAP_AI, 0, MEM_PERM, 16) cPlayerActor(mScene, 0, i);
    }
    // The entry between the players and the NPCs holds a count and not an actor. That is why NPC
    // slot i lives at MAX_USER_PLAYERS + 1 + i.
    mSlots[MAX_USER_PLAYERS].mCount = 0;
    // Player 0 supplies the upper body, main and second layer rig sizes; the defaults stand in
    // when that actor could not be created.
    const int32_t* rigs = GetPlayer(0) != nullptr ? GetPlayer(0)->GetRigSizes() : cGameActor::DEFAULT_RIG_SIZES;
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        mSlots[MAX_USER_PLAYERS + 1 + i].mActor = new (MAP_AI, 0, MEM_PERM, 16)
            cNPCActor(mScene, NPC_SKELETON_BONES, rigs[cGameActor::RIG_UPPER_BODY], rigs[cGameActor::RIG_MAIN],
                      rigs[cGameActor::RIG_LAYER2], NPC_FACE_JOINTS);
    }
    // The pools are published for the construction above and no longer. With the pointers cleared,
    // an actor built elsewhere later cannot draw on records that this manager owns and will
    // delete.
    gCurrentJointPool = nullptr;
    gCurrentWorkspacePool = nullptr;
    gCurrentPoseTagPool = nullptr;
    ResetActors();
}

// Takes the model instances away from the actors while the actors themselves stay. Without a
// character manager there is nothing to release.
void cActorManager::ReleaseModelInstances() {
    cCharacterManager* characters = cAssetManager::GetCharacterManager();
    if (characters == nullptr) return;
    // The draw side may still read the instances of the frames in flight.
    cDrawRender::WaitForAllDrawsFinished();
    // Dormant actors are included, because an instance can outlast the time its actor is active.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor == nullptr) continue;
        if (auto* human = dynamic_cast<cHumanActor*>(actor)) {
            // The pointer is dropped before the instance it names is released, so the actor is
            // never left with a dangling model. The pending flag marks the human as waiting for
            // one again.
            human->mModel = nullptr;
            human->mModelPending = true;
        }
        characters->ReleaseModelInstance(actor);
    }
}

// Tears down in dependency order: the NPCs are despawned while their slots are intact, then the
// model instances are released, then the actors deleted, and the pools go last because the actors
// may hold records from them.
cActorManager::~cActorManager() {
    if (mRegistered) cAudioContextManagerLocator::Instance().Unregister(this);
    // DespawnNPC returns at once on null, so a slot whose actor was never created needs no check
    // here.
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) DespawnNPC(GetNPC(i), 1);
    if (cCharacterManager* characters = cAssetManager::GetCharacterManager())
        for (int32_t i = 0; i < NUM_ACTORS; ++i) characters->ReleaseModelInstance(GetActor(i));
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        delete mSlots[i].mActor;
        mSlots[i].mActor = nullptr;
    }
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        delete mSlots[MAX_USER_PLAYERS + 1 + i].mActor;
        mSlots[MAX_USER_PLAYERS + 1 + i].mActor = nullptr;
    }
    delete[] mJointPool.mRecords;
    delete[] mWorkspacePool.mRecords;
    delete[] mPoseTagPool.mRecords;
}

// Puts the slots into their starting state, and is also the last step of Build. It expects the
// actors to exist and skips null slots.
void cActorManager::ResetActors() {
    TraceServiceCall("cActorManager::ResetActors");
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (!player) continue;
        player->ResetForPlayer(i);
        // The player role is held just while the proxy is created. The slot then goes to
        // ROLE_NONE, which is what ActivateNextPlayer looks for, so a reset makes the player slots
        // available for activation again.
        player->mRole = ROLE_PLAYER;
        player->CreateCharacterProxy(0);
        player->mRole = ROLE_NONE;
        // The player slots play from here on: they update every frame, with their proxies in the world.
        player->SetInactive(false);
    }
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        cNPCActor* npc = GetNPC(i);
        if (!npc) continue;
        // The identity fields are written after both resets. mIndex counts within the NPC slots,
        // while mActorIndex is the combined index: with four players, slot 2 would have 2 and 6.
        npc->ResetActor();
        npc->Reset();
        npc->mRole = ROLE_NPC;
        npc->mIndex = i;
        npc->SetCharacterDefinition(nullptr);
        npc->mActorIndex = ActorSlotIndex(i);
        npc->ResetAnimControllers();
    }
    mSlots[MAX_USER_PLAYERS].mCount = 0;
}

// Brings in one player per call: the first slot whose role is still ROLE_NONE gets its index, its
// role and the activation message. When no such slot is left, the call just refreshes the count.
void cActorManager::ActivateNextPlayer() {
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (!player || player->mRole != ROLE_NONE) continue;
        player->mIndex = i;
        player->mRole = ROLE_PLAYER;
        player->SendMessage(MESSAGE_ACTIVATE, MESSAGE_ACTIVATE_ARGUMENT);
        break;
    }
    // Counts the player actors that exist, whether or not they have been activated, so the number
    // does not follow the calls to this method.
    int32_t count = 0;
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) count += mSlots[i].mActor ? 1 : 0;
    mSlots[MAX_USER_PLAYERS].mCount = count;
}

// A bad index is treated as a caller's mistake and asserts, but still gives null where asserts are
// compiled out. The cast holds because Build puts nothing but cPlayerActor objects into these
// entries.
cPlayerActor* cActorManager::GetPlayer(int32_t index) const {
    if (index < 0 || index >= MAX_USER_PLAYERS) {
        dbAssert(index >= 0 && index < MAX_USER_PLAYERS);
        return nullptr;
    }
    return static_cast<cPlayerActor*>(mSlots[index].mActor);
}

// An index out of range quietly gives null. DespawnNPC relies on this when it passes on the -1
// that GetNPCIndex returns for a player.
cNPCActor* cActorManager::GetNPC(int32_t slot) const {
    if (slot < 0 || slot >= NUM_NPC_SLOTS) return nullptr;
    return static_cast<cNPCActor*>(mSlots[MAX_USER_PLAYERS + 1 + slot].mActor);
}

// Steps over the count entry: with four players, index 3 reads mSlots[3] and index 4 reads
// mSlots[5], the first NPC. Loops over NUM_ACTORS should come through here, since reading the
// count entry as an actor pointer would be meaningless.
cGameActor* cActorManager::GetActor(int32_t combinedIndex) const {
    if (combinedIndex < 0 || combinedIndex >= NUM_ACTORS) return nullptr;
    return combinedIndex < MAX_USER_PLAYERS ? mSlots[combinedIndex].mActor : mSlots[combinedIndex + 1].mActor;
}

cGameActor* cActorManager::GetActiveActor(int32_t combinedIndex) const {
    cGameActor* actor = GetActor(combinedIndex);
    return actor && !actor->mDormant ? actor : nullptr;
}

// A dormant actor has no index here and gives -1, whereas GetNPCIndex also finds dormant NPCs.
int32_t cActorManager::GetActorIndex(const cGameActor* actor) const {
    if (!actor || actor->mDormant) return -1;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        if (GetActor(i) == actor) return i;
    }
    return -1;
}

// Dormancy is deliberately not looked at: DespawnNPC calls this again for its log line after it
// has put the actor to sleep.
int32_t cActorManager::GetNPCIndex(const cGameActor* actor) const {
    if (!actor) return -1;
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        if (GetNPC(i) == actor) return i;
    }
    return -1;
}

// Compares the item's address, not its name, so another item with the same name does not match.
cNPCActor* cActorManager::FindNPCByObject(const cNPCItem* character) const {
    if (!character) return nullptr;
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        cNPCActor* npc = GetNPC(i);
        if (npc && npc->GetSpawnCharacter() == character) return npc;
    }
    return nullptr;
}

cNPCActor* cActorManager::FindNPCByNameHash(uint32_t nameHash, bool loadedOnly) const {
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        cNPCActor* npc = GetNPC(i);
        if (!npc || !npc->GetSpawnCharacter() || npc->GetSpawnCharacter()->GetNameHash() != nameHash) continue;
        // An NPC that is not yet loaded for all players is passed over and the search goes on, so
        // a later slot with the same name can still be found.
        if (loadedOnly && !IsActorLoadedByAllPlayers(npc)) continue;
        return npc;
    }
    return nullptr;
}

cNPCActor* cActorManager::FindNPCByName(const char* name, bool loadedOnly) const {
    if (!name) return nullptr;
    return FindNPCByNameHash(HashName(name), loadedOnly);
}

// A slot is free when its actor is dormant, has no character and is not registered with the
// character manager. The last test matters because a slot can look empty while a registration
// still exists; it must not be reused until that ends. Without a character manager the first two
// tests decide.
bool cActorManager::IsUsableNPCSlot(int32_t slot) const {
    cNPCActor* npc = GetNPC(slot);
    const cCharacterManager* characters = cAssetManager::GetCharacterManager();
    return npc && npc->mDormant && !npc->GetSpawnCharacter() &&
           (characters == nullptr || !characters->FindRegistration(npc, nullptr));
}

// Bit i of the mask rules out slot i, so a mask of 5 leaves out slots 0 and 2. Slot numbers must
// stay below 32 for the shift to be valid. Returns -1 when nothing is free.
int32_t cActorManager::FindFreeNPCSlot(uint32_t skippedSlots) const {
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        if ((skippedSlots & (1u << i)) == 0 && IsUsableNPCSlot(i)) return i;
    }
    return -1;
}

cPlayerActor* cActorManager::FindNearestPlayer(const COORD3& point, float& distanceSquared) const {
    // The starting value is both the answer when no player is found and the limit of the search: a
    // player must be nearer than this to be returned.
    distanceSquared = NO_PLAYER_DISTANCE_SQUARED;
    cPlayerActor* nearest = nullptr;
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = static_cast<cPlayerActor*>(mSlots[i].mActor);
        if (!player || player->mDormant) continue;
        float d = DistanceSquared(point, player->GetPosition());
        // The comparison is strict, so of two players at the same distance the one with the lower
        // index wins.
        if (d < distanceSquared) {
            distanceSquared = d;
            nearest = player;
        }
    }
    return nearest;
}

// Tests the object as a sphere against the near, far and side planes of the main camera. Without
// an object, a game or a main viewport the answer is false.
bool cActorManager::IsInMainCameraView(const cSceneObject* object) const {
    if (!object) return false;
    const cGameActor* actor = static_cast<const cGameActor*>(object);
    // The kind is tested first, so that mDormant is not read through the cast pointer for an
    // object of another kind.
    if (object->GetKind() == 2 && actor->mDormant) return false;
    cGame* game = cGame::Instance();
    cRenderView* view = game ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (!view) return false;
    const cCameraRecord& camera = view->GetCamera();
    COORD3 direction = COORD3::SafeNormalize(camera.mLook);
    COORD3 toObject = object->GetPosition() - camera.mPosition;
    float along = Dot(toObject, direction);
    // The sphere has this fixed radius whatever the size of the object, so a large one is judged
    // by its position alone.
    const float radius = 1.0f;
    // The range is widened by the radius at both ends: with a near plane at 0.1, an object 0.5
    // behind the camera still passes this step.
    if (along < camera.mNear - radius || along > camera.mFar + radius) return false;
    // The side planes of the view cone, from the clamped vertical angle and the aspect.
    float halfVertical = view->GetClampedFieldOfView() * 0.5f * 0.017453292f;
    // For an angle of 45 degrees the half angle is 22.5 degrees and its tangent about 0.414; an
    // aspect of 1.5 makes the horizontal tangent about 0.621.
    float tanVertical = std::tan(halfVertical);
    float tanHorizontal = tanVertical * view->GetAspect();
    COORD3 up(0.0f, 1.0f, 0.0f);
    COORD3 right = Cross(up, direction);
    // When the camera looks straight up or down, the cross product is almost zero and has no
    // usable direction. The x axis then serves as the right vector.
    if (right.LengthSquared() < 1e-12f) right = COORD3(1.0f, 0.0f, 0.0f);
    right = COORD3::SafeNormalize(right);
    COORD3 trueUp = Cross(direction, right);
    float x = Dot(toObject, right);
    float y = Dot(toObject, trueUp);
    float halfWidth = along * tanHorizontal;
    float halfHeight = along * tanVertical;
    // The side planes are slanted, so the sphere reaches further sideways than its radius. A
    // tangent of 0.75 gives sqrt(1 + 0.5625) = 1.25, so the centre may lie 1.25 outside the plane
    // before the sphere leaves it.
    float slackX = radius * std::sqrt(1.0f + tanHorizontal * tanHorizontal);
    float slackY = radius * std::sqrt(1.0f + tanVertical * tanVertical);
    return std::fabs(x) <= halfWidth + slackX && std::fabs(y) <= halfHeight + slackY;
}

// Puts a character into an NPC slot and returns the NPC that plays it, or null when there is no
// character, no usable slot or no registration.
cNPCActor* cActorManager::SpawnNPC(tSpawnNPCRequest request) {
    cNPCItem* character = request.mCharacter;
    if (!character) return nullptr;
    // A named character that is already present and loaded for all players is returned as it is,
    // without a second copy or a change of position. Characters with an empty name skip this and
    // may be spawned several times.
    if (character->GetName()[0]) {
        if (cNPCActor* existing = FindNPCByNameHash(character->GetNameHash(), true)) return existing;
    }
    int32_t first = 0;
    int32_t last = NUM_NPC_SLOTS - 1;
    // A slot of 0 or more narrows the search to that one slot; a negative one means that any
    // usable slot will do. A requested slot past the end makes the loop run zero times, and the
    // result is null.
    if (request.mRequestedSlot >= 0) {
        first = last = request.mRequestedSlot;
    }
    cNPCActor* spawned = nullptr;
    for (int32_t slot = first; slot <= last && slot < NUM_NPC_SLOTS; ++slot) {
        // A requested slot that is taken ends the attempt with a log line; there is no fallback to
        // another slot. In an open search the loop simply moves on.
        if (!IsUsableNPCSlot(slot)) {
            if (request.mRequestedSlot >= 0) {
                dbLog("cActorManager::SpawnNPC - unable to spawn at index = %d, skipping the spawn!!!\n",
                      request.mRequestedSlot);
                break;
            }
            continue;
        }
        cNPCActor* npc = GetNPC(slot);
        // The definition goes in before RegisterActor, which is handed the actor and not the
        // character. It is taken out again if the registration fails, because a slot with a
        // character no longer counts as usable.
        npc->SetCharacterDefinition(character);
        // The slot plays the definition's skeleton; its status starts afresh with the registration.
        if (character->mSkeletonSlot >= 0 && character->mSkeletonSlot < cNPCItem::NUM_SKELETON_SLOTS)
            npc->SetSkeletonKind(character->mSkeletonSlot);
        npc->InvalidateSurroundings();
        COORD3 position(request.mX, request.mY, request.mZ);
        cCharacterManager* characters = cAssetManager::GetCharacterManager();
        if (characters == nullptr ||
            !characters->RegisterActor(npc, mScene, position, request.mHeading, request.mRegistrationFlag)) {
            npc->SetCharacterDefinition(nullptr);
        } else {
            // The registration's finish gives the NPC its proxy and places it where it spawned.
            spawned = npc;
            dbLog("[ACTOR] NPC slot %d spawned %s: survivor %d, skeleton kind %d, height %.2f, health %.1f\n", slot,
                  character->GetName(), npc->IsSurvivorNPC() ? 1 : 0, npc->mSkeletonKind,
                  static_cast<double>(npc->GetHeight()), static_cast<double>(npc->GetStatusInfo().GetHealth()));
        }
        // The first usable slot settles the matter: a failed registration is not tried again in
        // the next one.
        break;
    }
    return spawned;
}

// Empties the actor's slot and puts it to sleep. The character is cleared late, because the
// earlier steps test for it to decide what must be let go. It also accepts an actor that is not in
// an NPC slot, and returns false for null alone.
bool cActorManager::DespawnNPC(cGameActor* actor, int32_t keepRegistration) {
    if (!actor) return false;
    // Read now because the character is gone by the time of the log line. Despawning an empty
    // slot, as the destructor may do, therefore stays silent.
    const bool hadCharacter = actor->GetSpawnCharacter() != nullptr;
    // The scene, its AI manager and the environment manager may each be missing; the steps that
    // need them are then left out and the rest still runs.
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    // A spawned NPC lets go of what it holds before it leaves.
    if (environment && actor->GetSpawnCharacter()) environment->ReleaseAttachmentsOf(actor);
    if (actor->mProxy) {
        // No prop may keep the proxy past its release.
        if (environment) environment->ForgetProxy(actor->mProxy);
        ReleasePhysicsObject(actor->mProxy, 1);
        actor->mProxy = nullptr;
    }
    // Both the AI and the character manager are told while the actor still has its character. A
    // slot that never had one was not registered by SpawnNPC and skips this.
    if (actor->GetSpawnCharacter()) {
        if (ai) ai->ForgetActor(actor);
        if (cCharacterManager* characters = cAssetManager::GetCharacterManager())
            characters->DeregisterActor(actor, keepRegistration);
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The rider must be released before the status is reset, while the link to the vehicle can
    // still be read.
    if (status.mVehicle) status.mVehicle->ReleaseRider(actor);
    // The actor's index decides how the character is cleared: an NPC slot drops its whole
    // definition, while for other actors GetNPCIndex gives -1, GetNPC gives null and just the
    // spawn character is cleared.
    if (cNPCActor* npc = GetNPC(GetNPCIndex(actor))) {
        npc->SetCharacterDefinition(nullptr);
    } else {
        actor->SetSpawnCharacter(nullptr);
    }
    status.Reset();
    actor->SetPosition(COORD3(DESPAWN_PARK_COORDINATE, DESPAWN_PARK_COORDINATE, DESPAWN_PARK_COORDINATE));
    actor->SyncPhysicsToTransform();
    actor->ResetAnimControllers();
    actor->SetDormant(true);
    // The number grows with each despawn, also of an empty slot, so one noted earlier no longer
    // matches once the slot has been cleared.
    ++actor->mGeneration;
    if (const int32_t slot = GetNPCIndex(actor); slot >= 0 && hadCharacter)
        dbLog("[ACTOR] NPC slot %d despawned: active %d, generation %u\n", slot, actor->IsActive() ? 1 : 0,
              actor->mGeneration);
    return true;
}

// Despawns the NPC slots one by one, including empty ones, which raises their generation too. With
// keepBoss, the NPC whose character name has the hash below is left alone.
void cActorManager::DespawnAllNPCs(bool keepBoss) {
    uint32_t bossHash = HashName("cast_vodevida");
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) {
        cNPCActor* npc = GetNPC(i);
        if (!npc) continue;
        if (keepBoss && npc->GetSpawnCharacter() && npc->GetSpawnCharacter()->GetNameHash() == bossHash) continue;
        DespawnNPC(npc, 1);
    }
}

// Both counters are written before the actor updates, so its own code already sees the new values.
// The serial is shared by all actors and so records the order in which they were updated.
void cActorManager::UpdateActor(cGameActor* actor, float dt) {
    ++actor->mUpdateCount;
    actor->mLastUpdateSerial = ++cGameActor::sUpdateSerial;
    actor->Update(dt);
}

// Runs in passes whose order matters: received goals of remote players, players, other actors,
// actors in control state 2, and last the capture for rendering, which must see the finished
// positions. Dormant actors are passed over in the loops.
void cActorManager::Update(float dt) {
    TraceServiceCall("cActorManager::Update");
    tTicks start = ReadTimer();
    // Remote players take the records their owners sent before they move.
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (player != nullptr && !player->mDormant && player->IsRemote()) player->ApplyReceivedGoal();
    }
    // Marks who has moved, so that nobody moves twice. If player 1 is attached to player 3, the
    // turn of player 1 updates 3 and then 1, and the turn of player 3 finds its mark set and does
    // nothing.
    bool updated[MAX_USER_PLAYERS] = {};
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (!actor || actor->mDormant || !actor->IsPlayer()) continue;
        // A player carried by or attached to another player goes after it.
        cGameActor* parent = actor->GetStatusInfo().mPartner.Get();
        if (parent && parent->mRole == ROLE_PLAYER) {
            int32_t parentIndex = parent->mIndex;
            if (parentIndex >= 0 && parentIndex < MAX_USER_PLAYERS) {
                if (!updated[parentIndex]) {
                    UpdateActor(parent, dt);
                    updated[parentIndex] = true;
                }
            } else {
                dbAssert(parent->mRole != ROLE_PLAYER || (parentIndex < MAX_USER_PLAYERS && "How did this happen?"));
            }
        }
        int32_t index = actor->mIndex;
        // The marks are indexed by mIndex and not by the loop counter, so an index outside the
        // array must be skipped before it is used.
        if (index < 0 || index >= MAX_USER_PLAYERS) continue;
        if (!updated[index]) {
            UpdateActor(actor, dt);
            updated[index] = true;
        }
    }
    // Players have had their turn. Actors in control state 2 are left for the next loop, where
    // they find the others already moved for this frame.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (!actor || actor->mDormant || actor->IsPlayer() || actor->IsPlayerControlState2()) continue;
        UpdateActor(actor, dt);
    }
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (!actor || actor->mDormant || !actor->IsPlayerControlState2()) continue;
        UpdateActor(actor, dt);
    }
    // Rendering sees one consistent copy of every actor's frame.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor && !actor->mDormant) actor->CaptureRenderState();
    }
    AddSubmitMilliseconds("cActorManager::Update(ms)", MillisecondsSince(start));
}

void cActorManager::PostUpdate(float dt) {
    TraceServiceCall("cActorManager::PostUpdate");
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor && !actor->mDormant) actor->PostUpdate(dt);
    }
}

// Does nothing when the context is disabled. The context itself is not used, since PrepareActors
// gets its views from the game.
void cActorManager::PreRender(void* renderContext, bool contextEnabled) {
    if (!contextEnabled) return;
    tTicks start = ReadTimer();
    (void)renderContext;
    PrepareActors();
    AddSubmitMilliseconds("cActorManager::PreRender", MillisecondsSince(start));
}

// Shows each active actor the main view, then gives the humans the list of views they may appear
// in. Both live on this stack frame, so an actor must not keep pointers to them after the call.
void cActorManager::PrepareActors() {
    cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    const tActorView view = MakeActorView(main);
    // Every view of the game is a pass an actor may be visible in.
    tActorView passes[cRenderView::NUM_VIEWS];
    // Missing viewports are left out, so the list has no gaps, but a position in it is not a view
    // number. The number is carried in the entry itself.
    int32_t passCount = 0;
    for (int32_t i = 0; game != nullptr && i < cRenderView::NUM_VIEWS; ++i)
        if (const cRenderView* pass = game->GetViewport(i)) passes[passCount++] = MakeActorView(pass);
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor == nullptr || actor->mDormant) continue;
        actor->PreRender(const_cast<tActorView*>(&view));
        if (auto* human = dynamic_cast<cHumanActor*>(actor)) {
            human->PreparePasses(passes, passCount);
            // Without the game's views (tests, tools) the one view stands for every pass.
            if (passCount == 0) human->mPassMask = 1u << tActorView::MAIN_VIEW;
        }
    }
}

void cActorManager::Render(void*) {
    if (!gDrawActors) return;
    tTicks start = ReadTimer();
    // Preparation runs once a render frame; the draws go into the views as they render (DrawView).
    PrepareActors();
    // The actors receive a null view here, in contrast to DrawView, which passes the view being
    // drawn.
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor && !actor->mDormant) actor->Render(nullptr);
    }
    AddSubmitMilliseconds("cActorManager::Render", MillisecondsSince(start));
}

// Draws the human actors into one view and returns how many model draws that took. The number
// comes from the change in each actor's own counter: going from 10 to 13 adds 3 and marks the
// actor as drawn.
int32_t cActorManager::DrawView(const cRenderView& view) {
    if (!gDrawActors) return 0;
    tTicks start = ReadTimer();
    const tActorView actorView = MakeActorView(&view);
    int32_t draws = 0;
    uint32_t drawn = 0;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        // The cast also gives null for an empty slot, so one test covers missing actors and actors
        // that are not human.
        auto* actor = dynamic_cast<cHumanActor*>(GetActor(i));
        if (actor == nullptr || actor->mDormant) continue;
        const int32_t before = actor->mModelDraws;
        actor->Render(const_cast<tActorView*>(&actorView));
        // Bit i stands for combined index i, so the number of actors must not exceed 32.
        if (actor->mModelDraws != before) drawn |= 1u << i;
        draws += actor->mModelDraws - before;
    }
    // Just the main view is compared and stored. Other views can show other actors, and sharing
    // one mask between them would bring a log line whenever the sets differ.
    if (view.GetViewNumber() == cRenderView::MAIN_VIEW && drawn != mLoggedMainDrawn) {
        // A change of who is drawn is worth a line; the same actors each frame are not.
        char line[160];
        int32_t length = std::snprintf(line, sizeof(line), "[ACTOR] Actors drawn in the main view:");
        // snprintf returns the length it wanted to write, so length can pass 160 when the line is
        // cut. The condition then ends the loop before the remaining size is computed from it;
        // otherwise the subtraction would wrap to a huge number. The text stays terminated either
        // way.
        for (int32_t i = 0; i < NUM_ACTORS && length > 0 && length < static_cast<int32_t>(sizeof(line)); ++i) {
            if ((drawn & (1u << i)) == 0) continue;
            length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length),
                                    i < MAX_USER_PLAYERS ? " player %d" : " NPC slot %d",
                                    i < MAX_USER_PLAYERS ? i : i - MAX_USER_PLAYERS);
        }
        dbLog("%s%s\n", line, drawn == 0 ? " none" : "");
        mLoggedMainDrawn = drawn;
    }
    AddSubmitMilliseconds("cActorManager::Render", MillisecondsSince(start));
    return draws;
}

// The time is booked under the same name as that of Render and DrawView, so the three are not told
// apart by it.
void cActorManager::RenderSecondPass(void* renderContext) {
    if (!gDrawActors) return;
    tTicks start = ReadTimer();
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor && !actor->mDormant) actor->RenderSecondPass(renderContext);
    }
    AddSubmitMilliseconds("cActorManager::Render", MillisecondsSince(start));
}

void cActorManager::RenderOverlays(void* renderContext) {
    if (!gDrawActors) return;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor && !actor->mDormant) actor->RenderOverlays(renderContext);
    }
}

// Lets the active actors write their debug text and returns how many were asked, including those
// that queued nothing. A final build returns 0 at once.
int32_t cActorManager::DrawDebug() {
    if (gFinal) return 0;
    // One position is passed to all the actors in turn, so an actor that advances it moves the
    // place where the next one starts.
    float position[2] = {DEBUG_START_X, DEBUG_START_Y};
    int32_t drawn = 0;
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (actor == nullptr || actor->mDormant || !actor->IsActive()) continue;
        const cDebugRender* render = GetDebugRender();
        // The texts of an actor are found as the growth of the block's count around its call.
        // Without a debug renderer both readings are 0, so nothing is logged.
        const int32_t before = render != nullptr ? render->GetBlock(0).mTextCount : 0;
        actor->DrawDebug(position, cDebugRender::GetLineHeight());
        const int32_t texts = render != nullptr ? render->GetBlock(0).mTextCount - before : 0;
        // Once a run, the first actor whose display queued text says so in the log.
        if (texts > 0 && !mLoggedDebugDisplay) {
            dbLog("[ACTOR] Debug display of actor %d: %d texts\n", i, texts);
            mLoggedDebugDisplay = true;
        }
        ++drawn;
    }
    return drawn;
}

// Makes the active actors that overlap the box refresh what they know of their surroundings, for
// use when something inside it has changed.
void cActorManager::InvalidateActorsInBox(const COORD3& minimum, const COORD3& maximum) {
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        cGameActor* actor = GetActor(i);
        if (!actor || actor->mDormant) continue;
        COORD3 position = actor->GetPosition();
        float half = actor->GetSize() * 0.5f;
        // Each actor is taken as a cube with its size as the edge, and one separated axis is
        // enough to be apart. Touching counts as overlap: size 2 at x = 11 reaches down to 10,
        // which is not beyond a maximum of 10.
        bool apart = position.x + half < minimum.x || position.x - half > maximum.x || position.y + half < minimum.y ||
                     position.y - half > maximum.y || position.z + half < minimum.z || position.z - half > maximum.z;
        if (!apart) actor->InvalidateSurroundings();
    }
}

// Dormant actors are cleared as well, so an old request cannot be waiting when the slot is used
// again.
void cActorManager::ClearPendingAnimRequests() {
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        if (cGameActor* actor = GetActor(i)) actor->GetStatusInfo().ClearAnimRequest();
    }
}

void cActorManager::ClearControllerInputs() {
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        if (cGameActor* actor = GetActor(i)) actor->ClearControllerInputs();
    }
}

// Reaches dormant actors too. The answer is true whatever the status infos make of the three
// values.
bool cActorManager::BroadcastToStatusInfos(int32_t a, int32_t b, int32_t c) {
    for (int32_t i = 0; i < NUM_ACTORS; ++i) {
        if (cGameActor* actor = GetActor(i)) actor->GetStatusInfo().HandleBroadcast(a, b, c);
    }
    return true;
}

namespace {

// The militia (boss kind 11) are the rooftop bosses: each, known by its voice, taunts only on its own
// rooftop.
constexpr int32_t MILITIA_BOSS_KIND = 11;

// A boss of another kind passes at once. For the militia the voice decides: voice 37 passes on
// LEVEL_GLIMMER_EXTERIOR and nowhere else, and a voice that is not in the table never passes.
bool TauntsOnCurrentLevel(const cNPCItem& character) {
    if (character.mBossType != MILITIA_BOSS_KIND) return true;
    struct tRooftopTaunter {
        int32_t mVoiceType;
        int32_t mLevel;
    };
    static constexpr tRooftopTaunter ROOFTOP_TAUNTERS[] = {{36, LEVEL_ROOFTOP_MAREMONT},
                                                           {37, LEVEL_GLIMMER_EXTERIOR},
                                                           {38, LEVEL_ROOFTOP_THEATER},
                                                           {39, LEVEL_ROOFTOP_CROWN}};
    const cLevel* level = cLevel::Instance();
    const int32_t current = level != nullptr ? level->GetLevelId() : LEVEL_NONE;
    for (const tRooftopTaunter& taunter : ROOFTOP_TAUNTERS)
        if (taunter.mVoiceType == character.mVoiceType) return taunter.mLevel == current;
    return false;
}

}  // namespace

uint32_t cActorManager::GetId() const { return HashName("ActorManager"); }

// Unpacks the message, lets QueryAudioContext do the work and packs the result. The reply is
// written even when the answer is an error code; it then carries no properties.
int32_t cActorManager::AnswerContextQuery(const cAudioMessage& message, cAudioMessage& reply) {
    cAudioContextQuery query;
    query.ReadFrom(message);
    cAudioContextResult result;
    const int32_t answer = QueryAudioContext(query, result);
    result.WriteTo(reply);
    return answer;
}

// Finds the NPC named by the query, then answers its properties one by one. A property that is
// unknown or has no value at the moment is left out of the result, and the answer is still 0, so a
// caller has to check which properties came back.
int32_t cActorManager::QueryAudioContext(const cAudioContextQuery& query, cAudioContextResult& result) {
    // The names are hashed once, on the first call, and kept for later queries.
    static const uint32_t kContextInstance = HashName("ContextInstance");
    static const uint32_t kContextPropertyName = HashName("ContextPropertyName");
    static const uint32_t kPosition = HashName("Position");
    static const uint32_t kDistanceToPlayerSq = HashName("DistanceToPlayerSq");
    static const uint32_t kCharacterNameId = HashName("characterNameID");
    static const uint32_t kHealth = HashName("Health");
    static const uint32_t kDistanceToTauntThresholdSq = HashName("DistanceToTauntThresholdSq");
    static const uint32_t kTauntInterval = HashName("TauntInterval");

    const uint32_t* instance = query.Find(kContextInstance, 0);
    if (!instance) return AUDIO_CONTEXT_NO_INSTANCE;
    cNPCActor* npc = FindNPCByNameHash(*instance, true);
    if (!npc) return AUDIO_CONTEXT_NOT_FOUND;
    const COORD3 position = npc->GetPosition();
    // Two nearest distances are kept: one over all player actors, one over those that are not
    // dormant. The starting value lies far above the 1e20 tested below, which is how "no player
    // found" is recognised.
    float anyPlayer = 1e30f;
    float activePlayer = 1e30f;
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
        cGameActor* player = mSlots[i].mActor;
        if (!player) continue;
        float d = DistanceSquared(position, player->GetPosition());
        if (d < anyPlayer) anyPlayer = d;
        if (!player->mDormant && d < activePlayer) activePlayer = d;
    }
    const cNPCItem* character = npc->GetSpawnCharacter();
    // The query may ask for any number of properties; the first index without one ends the list.
    for (int32_t index = 0;; ++index) {
        const uint32_t* property = query.Find(kContextPropertyName, index);
        if (!property) break;
        if (*property == kPosition) {
            result.SetVector(kPosition, position);
        } else if (*property == kDistanceToPlayerSq) {
            if (anyPlayer < 1e20f) result.SetFloat(kDistanceToPlayerSq, anyPlayer);
        } else if (*property == kCharacterNameId) {
            // The audio knows a character by its voice set.
            if (character) result.SetNameId(kCharacterNameId, static_cast<uint32_t>(character->mVoiceType));
        } else if (*property == kHealth) {
            result.SetFloat(kHealth, npc->GetStatusInfo().GetHealth());
        } else if (*property == kDistanceToTauntThresholdSq) {
            if (activePlayer < 1e20f && character && TauntsOnCurrentLevel(*character)) {
                // The value is a difference of squares, not a squared difference. With a threshold
                // of 10 and a player at distance 12 it is 144 - 100 = 44, and at distance 9 it
                // would be negative and is raised to 0, meaning within taunting range.
                float threshold = character->mAudioTauntThreshold * character->mAudioTauntThreshold;
                float value = activePlayer - threshold;
                result.SetFloat(kDistanceToTauntThresholdSq, value > 0.0f ? value : 0.0f);
            }
        } else if (*property == kTauntInterval) {
            if (character) result.SetFloat(kTauntInterval, character->mAudioTauntInterval);
        }
    }
    return 0;
}
