// The game's answer of the gallery world: the stations' placements are the level's objects
// "target_placement%i", their doors, hooks and cages its props, the zombies the zombie manager's, the
// launcher and the special zombies' mark items of the item manager, and the buttons the player
// interface's minigame actions.
#include "source/common/ai/gameservices/galleryworld.h"

#include <cmath>
#include <cstdio>

#include "library/frontendlib/common/femanager.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigameshootinggallery.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/fe/feeventnames.h"

namespace {

// Carries out the shooting gallery's requests on the scene: it finds and moves the stations'
// objects, makes, marks and removes zombies, sends the hits and effects as broadcasts, and reads
// the player's buttons and gun. Stations count from 0 in the calls and from 1 in the level's
// names. The scene comes with each call, but the door clocks and the list of spent projectiles
// live in the single world object and outlast it. PlayDoors starts a clock, DoorsAtEnd moves it on
// and DoorProgress only reads it; IsLocalProjectile reports what SendProjectileHit has recorded.
constexpr int32_t STATE_HANGING = 14;
constexpr int32_t REMOVAL_MODE = 2;
constexpr uint32_t DOOR_ANIMATION_KEY = 3;
// The doors' model animation has no length in the model's player yet: they take this long.
constexpr float DOOR_SECONDS = 1.0f;
constexpr int32_t ANIM_JAMMED = 191;
constexpr int32_t POP_EFFECT = 135;
// Offsets of the pop effect from the zombie's position. At heading 0 the sine is 0 and the cosine
// 1, so the effect lands at x, y + 0.914, z - 1.219.
constexpr float POP_UP = 0.91441107f;
constexpr float POP_BACK = 1.2192148f;
constexpr int32_t LIMB_ATTACK = 8;
constexpr float LIMB_MAGNITUDE = 1.0f;
constexpr int32_t LIMBS = 7;
// Indexed by button number, 0 to 3. The actions do not follow the buttons' order (button 2 is
// action 77), so the table has to be used rather than an offset.
constexpr int32_t BUTTON_ACTIONS[4] = {79, 80, 77, 78};
// Indexed by player number; GiveLauncher checks for 0 to 3 before it reads an entry.
constexpr const char* LAUNCHERS[4] = {"SGBallLauncherRed", "SGBallLauncherBlue", "SGBallLauncherGreen",
                                      "SGBallLauncherYellow"};
// The names are hashed at compile time, so a prop is matched by comparing integers with its
// mItemDefHash.
constexpr uint32_t PROJECTILES[4] = {HashName("SGProjectileRed"), HashName("SGProjectileBlue"),
                                     HashName("SGProjectileGreen"), HashName("SGProjectileYellow")};
constexpr uint32_t DOOR_L = HashName("SGDoor_L");
constexpr uint32_t DOOR_R = HashName("SGDoor_R");
constexpr const char* SPECIAL_EFFECT = "SGSpecialZombieEffect";
// Length of the ring of reported projectiles. Raising it needs as many more -1 entries in mSpent's
// initialiser, since entries left out would start as 0 and not as the empty mark.
constexpr int32_t NUM_SPENT = 8;

using minigameworlds::Environment;

using minigameworlds::Broadcasts;

// Takes the number as the level writes it, so callers add 1 to their station: station 3 with
// "cage_%02d" looks for "cage_04".
cDynamicProp* StationProp(cScene* scene, const char* format, int32_t number) {
    return minigameworlds::NumberedProp(scene, format, number);
}

using minigameworlds::Zombie;
using minigameworlds::Zombies;

void MarkRecord(cScene* scene, int32_t index, bool on) {
    minigameworlds::MarkRecord(scene, index, minigameworlds::RECORD_HELD_BY_MINIGAME, on);
}

// Null without a scene, and callers also allow for a local user who has no actor.
cGameActor* LocalActor(cScene* scene) { return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr; }

using minigameworlds::InstanceOwner;

// The word is a prop's pointer carried as an integer. It must be 0 or point to a live prop,
// because IsDynamic is already a call on it; the test has to come before the static_cast, which
// checks nothing itself.
cDynamicProp* DynamicOf(tAIWord word) {
    cProp* prop = reinterpret_cast<cProp*>(word);
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

bool MakeRequest(cScene* scene, const char* itemName, const COORD3& at, cPropCreationRequestBroadcastEvent* request) {
    return minigameworlds::MakePropRequest(scene, itemName, at, false, request);
}

class cGameGalleryWorld : public cGalleryWorld {
public:
    // The button screen shows the next button (the game show's gallery screen reads both itself).
    void ShowNextButton(int32_t button) override {
        cFEManager::SendEvent({cFEManager::EVENT_KIND_CUSTOM_ACTION, feevents::HASH_UPDATE_JAMMED_BUTTONS, button, 0});
    }
    void MarkPlayer(cScene* scene, int32_t player) override {
        cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr;
        if (actor == nullptr) return;
        actor->GetStatusInfo().mMinigameFlag = 1;
        actor->GetStatusInfo().mMinigameValue = 0.0f;
    }
    bool FindPlacement(cScene* scene, int32_t station, COORD3* position) override {
        char name[32];
        // Placements are numbered without a leading zero, unlike doors and cages: station 0 is
        // "target_placement1". The longest text, 16 letters and an 11-character number, still fits
        // the 32 bytes with its end mark.
        std::snprintf(name, sizeof(name), "target_placement%i", station + 1);
        return minigameworlds::FindLevelObject(scene, name, position);
    }
    bool FindDoors(cScene* scene, int32_t station) override {
        // The left door alone answers for the pair; PlayDoors looks up each side separately and
        // skips one that is missing.
        return StationProp(scene, "target_door_L_%02d", station + 1) != nullptr;
    }
    void PlayDoors(cScene* scene, int32_t station, bool forwards) override {
        for (const char* format : {"target_door_L_%02d", "target_door_R_%02d"})
            if (cDynamicProp* door = StationProp(scene, format, station + 1))
                door->PlayAnimation(DOOR_ANIMATION_KEY, 0, 0, 0, true);
        // The clock starts at the end the doors leave, 0 for forwards and DOOR_SECONDS for
        // backwards. A call in mid-movement does not carry on from there: doors at 0.4 that are
        // sent back begin again at 1.0.
        mDoors[station & 15] = {forwards ? 0.0f : DOOR_SECONDS, forwards};
    }
    // Asking also advances the clock by one frame, so call it once per frame for each moving
    // station; a second call in the same frame would make the doors finish early. With frames of
    // 0.25 seconds the fourth call after PlayDoors answers true. Without a scene the step is 0 and
    // the clock stands still.
    bool DoorsAtEnd(cScene* scene, int32_t station) override {
        tDoors& doors = mDoors[station & 15];
        const float step = scene != nullptr ? scene->GetFrameTime() : 0.0f;
        doors.mTime += doors.mForwards ? step : -step;
        // The clamps keep DoorProgress between 0 and 1 and let later calls go on answering true
        // once the end is reached.
        if (doors.mTime > DOOR_SECONDS) doors.mTime = DOOR_SECONDS;
        if (doors.mTime < 0.0f) doors.mTime = 0.0f;
        return doors.mForwards ? doors.mTime >= DOOR_SECONDS : doors.mTime <= 0.0f;
    }
    // 0 is the start of the forward movement and 1 its end, in both directions, so the value falls
    // while the doors run backwards.
    float DoorProgress(cScene*, int32_t station) override { return mDoors[station & 15].mTime / DOOR_SECONDS; }
    bool FindHook(cScene* scene, int32_t station, COORD3* position) override {
        cDynamicProp* hook = StationProp(scene, "hook%02d", station + 1);
        // A hook without a transform counts as not found, and the caller's position is left
        // untouched.
        if (hook == nullptr || hook->mTransform == nullptr) return false;
        *position = hook->mTransform->mPosition;
        return true;
    }
    void PlaceHook(cScene* scene, int32_t station, const COORD3& position) override {
        cDynamicProp* hook = StationProp(scene, "hook%02d", station + 1);
        // This writes the field that FindHook reads, so after a move FindHook gives the new place.
        // A caller that needs the level's own placement has to read it before the first move.
        if (hook != nullptr && hook->mTransform != nullptr) hook->mTransform->mPosition = position;
    }
    bool FindCage(cScene* scene, int32_t station) override { return StationProp(scene, "cage_%02d", station + 1) != nullptr; }
    // The special texture is the cage item's first alternate one.
    void SetCageSpecial(cScene* scene, int32_t station, bool special) override {
        if (cDynamicProp* cage = StationProp(scene, "cage_%02d", station + 1)) cage->LoadAlternateTexture(special ? 1 : 0);
    }
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) override {
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (broadcasts == nullptr) return -1;
        cCreateZombieBroadcastEvent create;
        // The flag in this call and mInitialState below belong together: the zombie is asked to
        // begin in the hanging state instead of being switched to it afterwards.
        create.SetAt(position, heading, bodyType, 0, 0, cCreateZombieBroadcastEvent::FLAG_INITIAL_STATE, 0);
        create.mInitialState = STATE_HANGING;
        create.mRoutingMode = BROADCAST_LOCAL_ONLY;
        cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
        if (zombie == nullptr) {
            // The level's zombie sets may hold no class of the body type.
            dbLog("[Gallery] no zombie of body type %d made\n", bodyType);
            return -1;
        }
        // Marks the zombie's record as held by the minigame. The mark stays until ClearZombieFlag
        // is called with the index returned here.
        MarkRecord(scene, zombie->GetZombieIndex(), true);
        return zombie->GetZombieIndex();
    }
    void MarkSpecialZombie(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (zombie == nullptr || broadcasts == nullptr) return;
        cCreatePropAndAttachToZombieBroadcastEvent mark;
        // The request is filled in directly inside the event. If that fails the event is dropped
        // unsent, and the zombie stays in play without its mark.
        if (!MakeRequest(scene, SPECIAL_EFFECT, zombie->GetPosition(), &mark.mRequest)) {
            dbLog("[Gallery] no \"%s\" to mark a special zombie\n", SPECIAL_EFFECT);
            return;
        }
        mark.mAttach.mZombie = zombie;
        mark.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(mark, __FILE__, __LINE__);
    }
    void ClearZombieFlag(cScene* scene, int32_t zombie) override { MarkRecord(scene, zombie, false); }
    void HangZombie(cScene* scene, int32_t index, const COORD3& position) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return;
        // The hanging state is among the exceptions too, so calling this again and again does not
        // request the state anew each time.
        const int32_t state = zombie->GetState();
        // Dead and falling zombies keep their own state.
        if (state != 2 && state != 5 && state != 6 && state != STATE_HANGING) zombie->SetDesiredState(STATE_HANGING, true);
        // Reached in every state, also those left alone above, so the position is stored even when
        // no state is requested.
        zombie->StorePosition(position);
    }
    bool ActOnZombieProp(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        // The count is tested before entry 0 is read. The first attached prop is taken, whatever
        // item it is.
        cDynamicProp* prop = zombie != nullptr && zombie->GetAttachedPropCount() > 0 ? zombie->GetAttachedProp(0) : nullptr;
        if (prop == nullptr) return false;
        cPropActionBroadcastEvent action;
        action.mProp = prop;
        BroadcastMiniGameEvent(scene, action, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        return true;
    }
    bool PopZombieProp(cScene* scene, int32_t index, int32_t shooter) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cDynamicProp* prop = zombie != nullptr && zombie->GetAttachedPropCount() > 0 ? zombie->GetAttachedProp(0) : nullptr;
        if (prop == nullptr) return false;
        const float heading = zombie->GetHeading();
        const COORD3 base = zombie->GetPosition();
        // Up the vertical axis and back against the zombie's facing.
        const COORD3 at{base.x - POP_BACK * std::sin(heading), base.y + POP_UP, base.z - POP_BACK * std::cos(heading)};
        cPlayHighLevelEffectsBroadcastEvent effect;
        broadcasthandlers::tPlayHighLevelEffectsWord word;
        // The mask keeps the shooter within 0 to 3, giving effects 135 to 138: shooter 2 gets 137,
        // and -1 becomes 3 and gets 138. The parentheses are needed because + binds tighter than
        // &.
        word.mImpactEffect = POP_EFFECT + (shooter & 3);
        effect.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
        effect.mImpactPosition = at;
        BroadcastMiniGameEvent(scene, effect, BROADCAST_NORMAL, __FILE__, __LINE__);
        // The detach goes out before the prop's action. Both events use the pointer fetched at the
        // top, since after the detach the zombie's first attached prop may be another one or none.
        cDetachPropFromZombieBroadcastEvent detach(zombie, prop);
        BroadcastMiniGameEvent(scene, detach, BROADCAST_NORMAL, __FILE__, __LINE__);
        cPropActionBroadcastEvent action;
        action.mProp = prop;
        BroadcastMiniGameEvent(scene, action, BROADCAST_NORMAL, __FILE__, __LINE__);
        cAudioManager::Instance().PostEventByName("MgBonusZombiePop");
        return true;
    }
    void RemoveZombie(cScene* scene, int32_t zombie) override {
        // The index is resolved to a zombie first, so a removal is requested only for one that
        // still exists.
        if (cZombieManager* zombies = Zombies(scene); zombies != nullptr && Zombie(scene, zombie) != nullptr)
            zombies->RequestDestroyZombie(zombie, REMOVAL_MODE);
    }
    bool PropExists(cScene* scene, int32_t propId) override {
        cEnvironmentManager* environment = Environment(scene);
        // Negative ids, such as the -1 used for none, are turned away before the lookup.
        return environment != nullptr && propId >= 0 && environment->GetPropByInstanceId(propId) != nullptr;
    }
    int32_t StationOfDoor(cScene* scene, tAIWord word) override {
        cDynamicProp* prop = DynamicOf(word);
        // The item hash is checked first, so a prop that is no gallery door is rejected without
        // looking up two doors for every station.
        if (prop == nullptr || (prop->mItemDefHash != DOOR_L && prop->mItemDefHash != DOOR_R)) return -1;
        for (int32_t station = 0; station < cMiniGameShootingGallery::NUM_STATIONS; ++station)
            if (StationProp(scene, "target_door_L_%02d", station + 1) == prop ||
                StationProp(scene, "target_door_R_%02d", station + 1) == prop)
                return station;
        // The prop is a gallery door by its item, but no station's numbered door is this same
        // object.
        return -1;
    }
    void ExplodeLimbs(cScene* scene, tAIWord word) override {
        // Unlike DynamicOf, this has no type to test: the word has to be 0 or a live zombie's
        // pointer, so the caller must already know what kind of object it holds.
        cZombieInfo* zombie = reinterpret_cast<cZombieInfo*>(word);
        if (zombie == nullptr) return;
        cZombieExplodeLimbsBroadcastEvent explode;
        // Down and away from the closing doors.
        explode.Set(scene, LIMB_ATTACK, LIMB_MAGNITUDE, COORD3(0.0f, -1.0f, 0.0f), LIMBS, zombie, LocalActor(scene), nullptr);
        BroadcastMiniGameEvent(scene, explode, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    bool IsLocalProjectile(cScene* scene, tAIWord word, tProjectile* out) override {
        cDynamicProp* prop = DynamicOf(word);
        if (prop == nullptr || scene == nullptr) return false;
        bool projectile = false;
        for (uint32_t hash : PROJECTILES) projectile = projectile || prop->mItemDefHash == hash;
        const int32_t id = prop->GetInstanceId();
        // The owner is worked out from the instance id. Where the local user is another player the
        // same projectile answers false, so its hit is left to its owner's machine. The output is
        // written only past this line.
        if (!projectile || InstanceOwner(id) != scene->GetLocalUserPlayer()) return false;
        out->mInstanceId = id;
        out->mNameHash = prop->mItemDefHash;
        out->mName = prop->mItemDef != nullptr ? prop->mItemDef->GetName() : "";
        // A spent projectile still makes the method answer true; the caller has to look at mSpent
        // to leave a second hit out.
        out->mSpent = false;
        for (int32_t spent : mSpent) out->mSpent = out->mSpent || spent == id;
        return true;
    }
    void SendProjectileHit(cScene* scene, tAIWord word) override {
        cDynamicProp* prop = DynamicOf(word);
        if (prop == nullptr) return;
        // A projectile reports its first hit only.
        mSpent[mNextSpent] = prop->GetInstanceId();
        // The index wraps from 7 to 0, so the ninth hit overwrites the first and only the last
        // eight ids are remembered. The id is stored before the broadcast, so a further hit that
        // arrives while it is being sent already finds the projectile spent.
        mNextSpent = (mNextSpent + 1) % NUM_SPENT;
        cShootingGalleryBroadcastEvent hit;
        hit.mEventType = cShootingGalleryBroadcastEvent::EVENT_TARGET;
        hit.mActor = LocalActor(scene);
        hit.mProp = prop;
        BroadcastMiniGameEvent(scene, hit, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    bool GiveLauncher(cScene* scene, int32_t player) override {
        cGameActor* actor = LocalActor(scene);
        cBroadcastManager* broadcasts = Broadcasts(scene);
        // The player number only chooses the launcher's colour; the launcher itself is attached to
        // the local user's actor. The range check protects the read of LAUNCHERS.
        if (actor == nullptr || broadcasts == nullptr || player < 0 || player > 3) return false;
        cPropCreationRequestBroadcastEvent request;
        if (!MakeRequest(scene, LAUNCHERS[player], actor->GetPosition(), &request)) return false;
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return true;
    }
    int32_t GetFireSetting(cScene* scene) override {
        const cGun* gun = HeldGun(scene);
        // -1 says that no gun is held. SetFireSetting writes through the same lookup, so a value
        // saved from one gun goes to whichever gun is held at that later time.
        return gun != nullptr ? gun->mState : -1;
    }
    void SetFireSetting(cScene* scene, int32_t setting) override {
        if (cGun* gun = HeldGun(scene)) gun->mState = setting;
    }
    void SetAimMode(cScene* scene, bool on) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (ai != nullptr) ai->SetWeaponAimActive(on);
    }
    void PlayJammedAnimation(cScene* scene) override {
        if (cGameActor* actor = LocalActor(scene))
            actor->GetStatusInfo().SetAnimRequest(ANIM_JAMMED, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
    void ClearActionStates(cScene* scene) override {
        cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
        cGameActor* actor = LocalActor(scene);
        if (input == nullptr || actor == nullptr) return;
        // Resets the same four actions that ReadButtons polls, so presses from before do not count
        // as answers.
        for (int32_t action : BUTTON_ACTIONS) input->ResetAction(actor, action);
    }
    void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) override {
        *pressed = cMiniGameShootingGallery::NO_BUTTON;
        *count = 0;
        // Both outputs are already set by now, so a missing interface or actor reads as no button
        // pressed.
        cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
        cGameActor* actor = LocalActor(scene);
        if (input == nullptr || actor == nullptr) return;
        for (int32_t button = 0; button < 4; ++button) {
            if (!input->IsActionPressed(actor, BUTTON_ACTIONS[button], false)) continue;
            *pressed = button;
            // The highest pressed button wins and the count tells how many there were: with
            // buttons 1 and 3 down, pressed is 3 and count is 2. A caller that wants a single
            // clear press has to check for a count of 1.
            ++*count;
        }
    }

private:
    struct tDoors {
        float mTime = 0.0f;
        bool mForwards = true;
    };
    // Follows the local actor to the held prop and on to its extension. The dynamic_cast is needed
    // because the held prop may be something other than a gun, in which case the answer is null.
    static cGun* HeldGun(cScene* scene) {
        cGameActor* actor = LocalActor(scene);
        cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
        cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
        return extension != nullptr ? dynamic_cast<cGun*>(extension) : nullptr;
    }
    tDoors mDoors[cMiniGameShootingGallery::NUM_STATIONS];
    // -1 marks an unused entry.
    int32_t mSpent[NUM_SPENT] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mNextSpent = 0;
};

cGameGalleryWorld gGalleryWorld;

}  // namespace

void InstallGalleryWorld() { SetGalleryWorld(&gGalleryWorld); }
