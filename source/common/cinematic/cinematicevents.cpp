// The cinematic events' event operations: the character, animation and zombie events that tell the
// cinematic manager which tracks to play and act on the cinematic's actors and zombies.
#include "source/common/cinematic/cinematicevents.h"

#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memorynanny.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// Null means "use the game scene's manager". A set pointer is borrowed: nothing here deletes it,
// so whoever set it must set null again before the manager goes away.
cCinematicManager* gEventCinematics = nullptr;
cZombieManager* gEventZombies = nullptr;

// Null when there is no game or the game has no scene; the callers below test for it before going
// on to a manager.
cScene* GameScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

}  // namespace

// Every missing link (scene, actor manager, name) gives null, so a caller has one result to test.
cNPCActor* FindCinematicNPC(const char* name) {
    cScene* scene = GameScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr && name != nullptr && name[0] != '\0' ? actors->FindNPCByName(name, false) : nullptr;
}

// The set manager wins over the scene's. The scene is asked again at each call and the answer is
// not stored, so no pointer from an earlier scene lingers here.
cCinematicManager* GetEventCinematicManager() {
    if (gEventCinematics != nullptr) return gEventCinematics;
    cScene* scene = GameScene();
    return scene != nullptr ? scene->GetCinematicManager() : nullptr;
}

// Passing null goes back to the game scene's manager.
void SetEventCinematicManager(cCinematicManager* manager) { gEventCinematics = manager; }

// Same rule as the cinematic manager's getter, but the two overrides are independent: setting one
// leaves the other with the scene.
cZombieManager* GetEventZombieManager() {
    if (gEventZombies != nullptr) return gEventZombies;
    cScene* scene = GameScene();
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}

void SetEventZombieManager(cZombieManager* zombies) { gEventZombies = zombies; }

// Takes the handle read-only and does not clear it, so the event can still reach the zombie
// through its handle after the release.
void ReleaseCinematicZombie(const tZombieHandle& handle) {
    // A zombie removed since its event started is left alone.
    cZombieInfo* zombie = handle.Get();
    if (zombie == nullptr) return;
    // The state the zombie AI takes a released cinematic zombie back in, and the state word's bits: the
    // released one set, the keep-updating one cleared.
    constexpr int32_t RELEASED_STATE = 6;
    // Bit 13 of the state word; the keep-updating one is bit 26.
    constexpr uint32_t RELEASED_BIT = 0x2000u;
    constexpr uint32_t KEEP_UPDATING_BIT = 0x4000000u;
    // Its track lets it go: the zombie AI takes it from here.
    zombie->ReleaseCinematicControl();
    zombie->mCinematicTimer = 0.0f;
    // Without a state word only the two bits are skipped; the desired state is still set.
    tZombiePriorityCalcInfo* state = zombie->GetPriorityCalcInfo();
    if (state != nullptr) state->Set(RELEASED_BIT, true);
    // The zombie record keeps no move phase: none is finishing its last move.
    zombie->SetDesiredState(RELEASED_STATE, false);
    if (state != nullptr) state->Set(KEEP_UPDATING_BIT, false);
}

// ---- Animations ----

void cCineAnim::OnLevelLoaded() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->PreloadTrack(mAnimationName.GetText());
}

// Can run twice in one playback, since the manager prepares again after a streaming wait; the same
// track is then bound again with the same loop flag.
void cCineAnim::Prepare() {
    if (cCinematicManager* cinematics = GetEventCinematicManager())
        cinematics->BindTrack(mAnimationName.GetText(), mLoopAnimation);
}

// Only forgets the zombie and its name: it neither releases the zombie nor takes its name out of
// the manager.
void cCineZombieAnim::Reset() {
    mZombie.Clear();
    mZombieName[0] = '\0';
}

void cCineZombieAnim::OnLevelLoaded() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->PreloadTrack(mAnimationName.GetText());
}

// Without a manager Adopt is still called, with null, so a handle left from an earlier playback is
// replaced.
void cCineZombieAnim::OnStart() {
    cCinematicManager* cinematics = GetEventCinematicManager();
    Adopt(cinematics != nullptr ? cinematics->SpawnZombieTrack(mAnimationName.GetText(), mBodyType) : nullptr);
}

// Only the spawn call differs from the base class; preloading, adopting and the release in OnEnd
// are shared.
void cCineSpecificZombieAnim::OnStart() {
    cCinematicManager* cinematics = GetEventCinematicManager();
    Adopt(cinematics != nullptr ? cinematics->SpawnSpecificZombieTrack(mAnimationName.GetText(), mBodyType,
                                                                       mShaderVariation, mZombieNumber)
                                : nullptr);
}

void cCineZombieAnim::Adopt(cZombieInfo* zombie) {
    mZombie = tZombieHandle::Of(zombie);
    if (zombie == nullptr) return;
    // The role starts after the first tilde: "walk~Bob" gives "Bob", "a~b~c" gives "b~c", and a
    // name without a tilde gives an empty role.
    const char* tilde = std::strchr(mAnimationName.GetText(), '~');
    const char* name = tilde != nullptr ? tilde + 1 : "";
    std::strncpy(mZombieName, name, NAME_LENGTH - 1);
    // strncpy writes no terminator when the role has 63 characters or more. A role of 70 keeps its
    // first 63, and the hash registered below is that of the shortened name.
    mZombieName[NAME_LENGTH - 1] = '\0';
    // A one-letter role names no zombie.
    if (std::strlen(mZombieName) > 1)
        if (cCinematicManager* cinematics = GetEventCinematicManager())
            cinematics->RegisterNamedZombie(zombie, HashName(mZombieName));
}

void cCineZombieAnim::OnEnd() { ReleaseCinematicZombie(mZombie); }

// ---- Zombies at a place ----

cZombieInfo* cCineZombieSpawn::Spawn(cZombieManager* zombies) {
    // Cleared before any return, so a failed spawn never leaves the previous zombie to be released
    // by OnEnd.
    mZombie.Clear();
    if (zombies == nullptr) return nullptr;
    cCreateZombieBroadcastEvent request;
    request.SetAt(mZombieLocation, mZombieHeading, mBodyType, 0, 0, 0, 0);
    cZombieInfo* zombie = zombies->CreateRandomizedZombie(cZombieManager::RequestOf(request));
    mZombie = tZombieHandle::Of(zombie);
    return zombie;
}

// Reached through the base's OnStart by the virtual call; the base's OnEnd then releases the
// zombie through the same handle.
cZombieInfo* cCineZombieSpawnSpecific::Spawn(cZombieManager* zombies) {
    mZombie.Clear();
    if (zombies == nullptr) return nullptr;
    cCreateZombieBroadcastEvent request;
    // The file's number is signed and the request takes it unsigned: a negative one wraps, -1
    // becoming the largest 64-bit value.
    const uint64_t number = static_cast<uint64_t>(mZombieNumber);
    request.SetAt(mZombieLocation, mZombieHeading, mBodyType, mShaderVariation, number, 0, 0);
    cZombieInfo* zombie = zombies->CreateZombie(request);
    mZombie = tZombieHandle::Of(zombie);
    return zombie;
}

// ---- Zombie sets ----

uint32_t cCineZombieSetLoad::BuildMask() const {
    uint32_t mask = 0;
    for (int32_t set : {mZombieSet1, mZombieSet2, mZombieSet3}) {
        // Tested before the range check, so an unused slot is skipped without a log line.
        if (set == NO_SET) continue;
        // A shift outside the mask would mark nothing, or another set.
        if (set < 0 || set >= cZombieManager::NUM_ZOMBIE_SETS) {
            dbLog("[CINEMATIC] Zombie set %d is outside the set table; it is not loaded\n", set);
            continue;
        }
        // Sets 1, 4 and -1 give 0x12; naming a set twice changes nothing. The mask has 32 bits, so
        // NUM_ZOMBIE_SETS must not exceed 32.
        mask |= 1u << set;
    }
    return mask;
}

void cCineZombieSetLoad::RebuildLoadSet(const uint32_t* mask) {
    // Draws already under way may still use the renderer data that is about to be rebuilt.
    if (cDrawRender* draw = cDrawRender::DrawInstance()) draw->WaitForAllDrawsFinished();
    // Paired with the call at the end: a return added between the two would leave the heap
    // unchecked.
    cMemoryNanny::SetHeapUnchecked(0, true);
    mLastMask = mask != nullptr ? *mask : 0;
    // A mask of 0 and no mask both store 0 above; this flag tells them apart.
    mLastOwnSets = mask == nullptr;
    ++mRebuilds;
    if (cZombieManager* zombies = GetEventZombieManager()) {
        // One byte per set: mask 0x12 puts 1 at indexes 1 and 4. A mask of 0 still passes a table,
        // all zeros, which is a different request from the null that asks for the level's own
        // sets.
        uint8_t forced[cZombieManager::NUM_ZOMBIE_SETS] = {};
        for (int32_t set = 0; set < cZombieManager::NUM_ZOMBIE_SETS; ++set)
            forced[set] = mask != nullptr && (*mask & (1u << set)) != 0 ? 1 : 0;
        // Read at once: the cinematic waits for its world anyway, and nothing pumps a level's set reads
        // once the level is loaded.
        zombies->CreateRenderer(mask != nullptr ? forced : nullptr, false);
    }
    cMemoryNanny::SetHeapUnchecked(0, false);
}

// Rebuilds even when all three slots are -1, with an empty mask.
void cCineZombieSetLoad::OnLevelLoaded() {
    const uint32_t mask = BuildMask();
    RebuildLoadSet(&mask);
}

void cCineZombieSetLoad::OnEnd() { RebuildLoadSet(nullptr); }

// ---- Head pop ----

bool cCineHeadPopEvent::CanPop(const cZombieInfo* zombie) {
    // The null test comes first because OnStart passes its lookup result in unchecked.
    if (zombie == nullptr || !zombie->IsActive() || !zombie->IsLocallyOwned()) return false;
    const int32_t state = zombie->GetState();
    // State 6 is also the one ReleaseCinematicZombie asks for, so a zombie that has reached it
    // after its own event ended is refused.
    return state != 2 && state != 5 && state != 6;
}

// Finds the zombie by the hash under which Adopt registered it, so the event that spawns it must
// have started first, and the name here must equal the role after the tilde.
void cCineHeadPopEvent::OnStart() {
    cCinematicManager* cinematics = GetEventCinematicManager();
    cZombieInfo* zombie =
        cinematics != nullptr ? cinematics->FindNamedZombie(HashName(mZombieName.GetText())) : nullptr;
    // Another player's zombie bursts on its owner's machine.
    if (!CanPop(zombie)) return;
    cScene* scene = zombie->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cZombieExplodeLimbsBroadcastEvent pop;
    pop.Set(scene, 8, 2.0f, COORD3(0.0f, 1.0f, 0.0f), 1, zombie, nullptr, nullptr);
    broadcasts->Broadcast(pop, "source/Common/assets/assetfactoryobjects/cinematic/cineheadpopevent", 50);
}

// ---- NPCs and the player ----

void cCineNPCTransparency::Prepare() { mActor = tActorHandle::Of(FindCinematicNPC(mNPCName.GetText())); }

// Linear blend: from 1.0 to 0.0, fraction 0.25 gives 0.75. The cast is unchecked, so mActor may
// only hold what Prepare found, an NPC.
void cCineNPCTransparency::Update(float fraction) {
    if (auto* actor = static_cast<cHumanActor*>(mActor.Get()))
        actor->mOpacityOverride = mTransparencyStart + (mTransparencyEnd - mTransparencyStart) * fraction;
}

// The override is put back before the handle is cleared, as the actor can't be reached afterwards;
// a later Update does nothing until Prepare finds the NPC again.
void cCineNPCTransparency::OnEnd() {
    if (auto* actor = static_cast<cHumanActor*>(mActor.Get())) actor->mOpacityOverride = NO_FADE;
    mActor.Clear();
}

void cCineClothesChangeEvent::OnStart() {
    // The outfit table ends at 190: a larger id names no outfit.
    if (mOutFitID < 0 || mOutFitID > LAST_OUTFIT) return;
    cCinematicManager* cinematics = GetEventCinematicManager();
    cClothingManager* clothing = cClothingManager::Instance();
    if (cinematics == nullptr || clothing == nullptr) return;
    const int32_t player = cinematics->GetPlayerIndex();
    // Player indexes run from 0 to 3; any other means there is nobody to dress.
    if (player < 0 || player > 3) return;
    clothing->ApplyOutfit(player, mOutFitID, false);
}

void cCineShowHeldProps::OnStart() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->SetKeepHeldItem(true);
}

// Sends a plain false, not the value that held before OnStart.
void cCineShowHeldProps::OnEnd() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->SetKeepHeldItem(false);
}

// There is no matching OnEnd, so the end of this event's window does not undo it.
void cCineZombieRedEyeEvent::OnStart() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->SetForceNight();
}

void cCineZombianceOff::OnStart() { cAudioManager::Instance().GetZombience().SetState(STATE_OFF, true); }

// Goes to the normal state whatever the ambience was in before OnStart.
void cCineZombianceOff::OnEnd() { cAudioManager::Instance().GetZombience().SetState(STATE_ON, false); }

// The class name is pasted whole, its leading c included: cCineAnim gives CreatecCineAnim. The
// header declares the creators from the same list, so a class added there gets both declaration
// and definition.
#define GM_CINE_CHARACTER_CREATOR(cls) \
    cAssetFactoryObject* Create##cls() { return CreateAssetObject<cls>(); }
GM_CINE_CHARACTER_EVENT_CLASSES(GM_CINE_CHARACTER_CREATOR)
#undef GM_CINE_CHARACTER_CREATOR

cAssetFactoryObject* CreateCineZombieSpawnSpecific() { return CreateAssetObject<cCineZombieSpawnSpecific>(); }

// Written by hand because the annotation is not in the event list; its type is its own, so
// cCinematic::Finalise passes over it when gathering events.
cAssetFactoryObject* CreateCineAnnotation() { return CreateAssetObject<cCineAnnotation>(); }
