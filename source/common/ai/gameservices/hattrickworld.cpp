// The game's answer of the hat trick world: the warehouse's zombies through the factory's creation
// event, the level's cage, buttons and dispensers, the props' owners by their instance ids, the hat
// removers by their item, and the inventory's room.
#include "source/common/ai/gameservices/hattrickworld.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamehattrick.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Connects the hat trick minigame to the live scene: scene lookups end in the environment manager,
// the players or the zombies, and changes go out as direct writes, prop hits or broadcast events.
// The world object keeps no fields of its own, so calls look their objects up afresh. The cage and
// the dispensers are found by the hash of their names, the hat removers by the hash of their
// item's name. A lookup that finds nothing ends in false, zero, -1, a refusal or no action.
constexpr const char* REMOVER = "HatRemoverBlue";
constexpr uint32_t REMOVER_HASH = HashName(REMOVER);
constexpr float HEAD_HEIGHT = 1.2192148f;
constexpr float ACTIVATION = 100.0f;
constexpr int32_t BUTTON_ACTION = 62;
constexpr uint32_t HEADACHE_ZOMBIE = HashName("HeadacheZombie");

using minigameworlds::Environment;
using minigameworlds::FindLevelObject;
using minigameworlds::PropById;

// Minigame code reaches this class through the base interface once InstallHatTrickWorld has run.
// Having no fields, the one object can serve whichever scene is passed in.
class cGameHatTrickWorld : public cHatTrickWorld {
public:
    void CreateZombies(cScene* scene, const char* warehouse, int32_t count) override {
        minigameworlds::CreateWarehouseZombies(scene, warehouse, count);
    }
    void MarkPlayer(cScene* scene, int32_t player) override {
        if (cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr) actor->GetStatusInfo().mMinigameValue = 1.0f;
    }
    bool FindCage(cScene* scene, COORD3* position) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* cage = environment != nullptr ? environment->FindPropByName(HashName("cage")) : nullptr;
        // The output is written only on success, so on false the caller's position keeps its old
        // value.
        if (cage == nullptr || cage->mTransform == nullptr) return false;
        *position = cage->mTransform->mPosition;
        return true;
    }
    void PlaceCage(cScene* scene, const COORD3& position) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* cage = environment != nullptr ? environment->FindPropByName(HashName("cage")) : nullptr;
        if (cage != nullptr && cage->mTransform != nullptr) cage->mTransform->mPosition = position;
    }
    bool FindButton(cScene* scene, int32_t button, COORD3* position) override {
        char name[24];
        // The buffer fits the longest result exactly: 12 letters of prefix, up to 11 characters
        // for a 32-bit number such as -2147483648, and the terminator make 24. A longer prefix
        // needs a larger buffer, or the name is cut and no longer matches.
        std::snprintf(name, sizeof(name), "button_press%d", button);
        return FindLevelObject(scene, name, position);
    }
    int32_t PrepareDispensers(cScene* scene) override {
        cEnvironmentManager* environment = Environment(scene);
        int32_t found = 0;
        // The names run from 1 to 4 and a gap does not end the search: with only dispensers 1 and
        // 3 in the level the result is 2. Without an environment the loop never starts and the
        // result is 0.
        for (int32_t n = 1; n <= 4 && environment != nullptr; ++n) {
            char name[40];
            std::snprintf(name, sizeof(name), "RCBucketDrillDispenser%d", n);
            if (environment->FindPropByName(HashName(name)) != nullptr) ++found;
        }
        return found;
    }
    int32_t PropId(const cProp* prop) override { return prop != nullptr ? prop->GetInstanceId() : -1; }
    bool IsHatRemover(cScene* scene, int32_t id) override {
        cDynamicProp* prop = PropById(scene, id);
        return prop != nullptr && prop->mItemDefHash == REMOVER_HASH;
    }
    // The owner comes from the id alone, with no scene and no prop lookup.
    int32_t PropOwner(int32_t id) override { return minigameworlds::InstanceOwner(id); }
    void KnockOff(cScene* scene, int32_t id, float strength) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* prop = PropById(scene, id);
        // No hitting actor is named here, unlike in ReleasePlayersProps, which passes the owning
        // player's actor.
        if (environment != nullptr && prop != nullptr) environment->OnPropHit(nullptr, prop, strength, 0, 0);
    }
    bool GetHead(cScene* scene, int32_t index, COORD3* position) override {
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        if (zombie == nullptr) return false;
        *position = zombie->GetPosition();
        // The head is a fixed height above the zombie's position and is not read from a bone, so
        // the pose does not change it: a zombie at y 10 gives about 11.22.
        position->y += HEAD_HEIGHT;
        return true;
    }
    void ActivateZombie(cScene* scene, int32_t index, int32_t propId) override {
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        // The zombie is required but the prop is not: if the id finds no prop, the event still
        // goes out with whatever PropById returned.
        if (zombie == nullptr) return;
        cDelayedActivationActivateBroadcastEvent activate;
        activate.mZombie = zombie;
        activate.mProp = PropById(scene, propId);
        activate.mNumElements = static_cast<int32_t>(ACTIVATION);
        BroadcastMiniGameEvent(scene, activate, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    void ClearZombieMarker(cScene* scene, int32_t zombie) override {
        minigameworlds::MarkRecord(scene, zombie, minigameworlds::RECORD_HELD_BY_MINIGAME, false);
    }
    bool IsHeadacheZombie(const cZombieInfo* zombie) override {
        return zombie != nullptr && zombie->mDefinitionHash == HEADACHE_ZOMBIE;
    }
    // The removers' guns stop firing; at time up they vanish too.
    void ClearRemovers(cScene* scene, bool hide) override {
        cEnvironmentManager* environment = Environment(scene);
        for (int32_t slot = 0; environment != nullptr && slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = environment->GetPropInSlot(slot);
            // The slots hold props of other kinds too, so this test has to come before the cast to
            // cDynamicProp.
            if (prop == nullptr || !prop->IsDynamic()) continue;
            auto* remover = static_cast<cDynamicProp*>(prop);
            if (remover->mItemDefHash != REMOVER_HASH) continue;
            cDynamicPropExtension* extension = remover->GetExtension();
            // A remover without a gun extension is passed over here but is still hidden below when
            // asked.
            if (cGun* gun = extension != nullptr ? extension->AsGun() : nullptr) gun->mState = 0;
            if (hide) remover->SetHidden(true, scene, 0);
        }
    }
    void ClearButtonAction(cScene* scene) override {
        cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
        // Only the local user's player is affected; the other players' actions are left alone.
        cGameActor* actor = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        if (input != nullptr && actor != nullptr) input->ResetAction(actor, BUTTON_ACTION);
    }
    // Runs every check before it requests anything, so a refusal leaves the inventory and the
    // scene as they were. DISPENSE_GIVEN means that the request to create and attach the prop was
    // broadcast, not that the prop was seen in the player's hands.
    eDispense Dispense(cScene* scene, cGameActor* actor, const COORD3& position, bool alreadyDispensed) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
        cEnvironmentManager* environment = Environment(scene);
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        const int32_t player = PlayerOf(actor);
        if (inventory == nullptr || environment == nullptr || broadcasts == nullptr || player < 0) return DISPENSE_REFUSED;
        // A full inventory is reported ahead of the other refusals: a player without a free slot
        // gets DISPENSE_FULL even if they already carry a remover.
        if (!inventory->HasFreeSlot(actor)) return DISPENSE_FULL;
        if (alreadyDispensed || inventory->HasItemNamed(player, REMOVER)) return DISPENSE_REFUSED;
        cItemManager* items = cItemManager::Instance();
        cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(REMOVER, nullptr)) : nullptr;
        if (item == nullptr) {
            dbLog("[HatTrick] no \"%s\" to dispense\n", REMOVER);
            return DISPENSE_REFUSED;
        }
        cPropCreationParams params;
        // The instance id is drawn only now, after the last check, so refused attempts use up
        // none.
        params.mInstanceId = environment->NewPropInstanceId();
        params.mPosition = position;
        params.mItemDefinition = item;
        params.mName.Set(REMOVER);
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mAttachOptions[2] = true;
        event.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return DISPENSE_GIVEN;
    }
    int32_t PlayerOf(const cGameActor* actor) override {
        const int32_t player = actor != nullptr ? actor->GetPlayerIndex() : -1;
        // Folds a null actor, a negative index and an index of NUM_PLAYERS or above into -1, so
        // callers such as Dispense need only test for a negative value.
        return player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? player : -1;
    }
    void HideHeldProp(cScene* scene, cGameActor* actor, bool hidden) override {
        // This acts on the prop held at the time of the call and remembers nothing, so hiding and
        // showing reach the same prop only while the actor keeps holding it.
        cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
        if (held != nullptr) held->SetHidden(hidden, scene, 0);
    }
    // Each prop whose instance id the player made is let go by its owner with no strength, which knocks
    // it off a zombie it is stuck to; the game objects keep no busy mark of their own to spare one.
    void ReleasePlayersProps(cScene* scene, int32_t player) override {
        cEnvironmentManager* environment = Environment(scene);
        if (environment == nullptr || player < 0 || player >= cMiniGameInterface::NUM_PLAYERS) return;
        cGameActor* owner = scene->GetPlayer(player);
        for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
            cProp* prop = environment->GetPropInSlot(slot);
            // Ownership is read from the instance id, not from who holds the prop now, so a prop
            // that has changed hands still counts for the player in its id.
            if (prop == nullptr || !prop->IsDynamic() || minigameworlds::InstanceOwner(prop->GetInstanceId()) != player)
                continue;
            environment->OnPropHit(owner, static_cast<cDynamicProp*>(prop), 0.0f, 0, 0);
        }
    }
};

cGameHatTrickWorld gHatTrickWorld;

}  // namespace

// The world object has static storage, so the pointer handed over stays valid while the game runs.
void InstallHatTrickWorld() { SetHatTrickWorld(&gHatTrickWorld); }
