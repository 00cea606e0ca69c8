// The award rules' and the dice watch's questions answered by the game scene, its zombies and props,
// the item definitions and the local progress record.
#include "source/common/ai/gameservices/prestigeawardworld.h"

#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/bufftable.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The two objects registered as default worlds, one for the award rules and one for the dice
// watch. They keep nothing between calls: scene, AI manager and tracker are fetched anew for each
// question through the helpers below, which return null when a link is missing. The methods turn
// that null into a neutral answer or do nothing, so they can be called while no scene is up.
cGamePrestigeAwardWorld gAwards;
cGameGiantDiceWorld gDice;

constexpr int32_t MINIGAME_BIKE_TUTORIAL = 5;
constexpr int32_t AV_EVENT_KILL = 1;
constexpr int32_t TEST_OF_STRENGTH_ANIMATION = 3;
// The dice feat's byte lies between the standee's and the exercise bikes'.
constexpr int32_t GIANT_DICE_BYTE = 84;
// Goes to the tracker together with the message number below, in one AddPrestigePoints call.
constexpr int32_t GIANT_DICE_POINTS = 10000;
constexpr int32_t GIANT_DICE_MESSAGE = 2910;

cScene* Scene() { return GetGameServicesScene(); }

cAIManager* GameAI() {
    cScene* scene = Scene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// AsDynamicProp is called on a non-const prop, hence the const_cast; the result is handed back as
// const. A null prop gives null, so callers can pass on whatever they have and test once.
const cDynamicProp* Dynamic(const cProp* prop) {
    return prop != nullptr ? static_cast<const cDynamicProp*>(const_cast<cProp*>(prop)->AsDynamicProp()) : nullptr;
}

// An actor is local when it is a player, is not remote, and its index equals the local user's in
// its own scene. With local user 1, a non-remote player 1 passes and player 0 does not. Null is
// accepted, which lets HasLocalDriver pass a vehicle's driver without checking it first.
bool IsLocal(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    return scene != nullptr && actor->IsPlayer() && !actor->IsRemote() &&
           actor->GetPlayerIndex() == scene->GetLocalUserPlayer();
}

// LEVEL_NONE stands in when there is no AI manager or no level, so comparisons with a real level
// fail in that case.
int32_t LevelId() {
    cAIManager* ai = GameAI();
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE;
}

}  // namespace

// Either condition is enough. Without a minigame manager the level alone decides.
bool cGamePrestigeAwardWorld::AreKillAwardsRefused() {
    cAIManager* ai = GameAI();
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return LevelId() == LEVEL_ARENA_MINIGAMES ||
           (minigames != nullptr && minigames->GetCurrentMiniGame() == MINIGAME_BIKE_TUTORIAL);
}

bool cGamePrestigeAwardWorld::IsPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer(); }

bool cGamePrestigeAwardWorld::IsLocalPlayer(const cGameActor* actor) { return IsLocal(actor); }

int32_t cGamePrestigeAwardWorld::GetBodyType(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->mBodyType : 0;
}

// A zombie can exist without update info. The queries about fire and the tracked prop make the
// same test before they read from it.
bool cGamePrestigeAwardWorld::HasBody(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetUpdateInfo() != nullptr;
}

// A null zombie gives the origin, which looks like any real position, so a caller that must tell
// them apart has to check the pointer itself.
COORD3 cGamePrestigeAwardWorld::GetPosition(const cZombieInfo* zombie) {
    return zombie != nullptr ? zombie->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 cGamePrestigeAwardWorld::GetActorPosition(const cGameActor* actor) {
    return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

const cBaseItem* cGamePrestigeAwardWorld::GetItem(const cProp* prop) {
    const cDynamicProp* dynamic = Dynamic(prop);
    return dynamic != nullptr ? dynamic->mItemDef : nullptr;
}

const cBaseItem* cGamePrestigeAwardWorld::GetRecordedItem(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* body = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    cAIManager* ai = GameAI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // A negative id means that no prop is tracked. The zombie stores an id and not a pointer, so
    // the prop is looked up again on each call.
    if (body == nullptr || body->mTrackedPropId < 0 || environment == nullptr) return nullptr;
    return GetItem(environment->GetPropByInstanceId(body->mTrackedPropId));
}

bool cGamePrestigeAwardWorld::IsBurning(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetUpdateInfo() != nullptr && zombie->GetUpdateInfo()->mOnFire;
}

// The burning flag is not consulted here. A caller that needs the item of a fire still alight has
// to ask IsBurning as well.
const cBaseItem* cGamePrestigeAwardWorld::GetFireItem(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetUpdateInfo() != nullptr ? zombie->GetUpdateInfo()->mFireWeapon : nullptr;
}

// Collects the item definitions of the props stuck to the zombie, leaving out the weapon itself
// and props without a definition. With four attached props, one of them the weapon and one lacking
// a definition, the result is 2. Two props of the same item give two entries.
int32_t cGamePrestigeAwardWorld::GetAttachedItems(const cZombieInfo* zombie, const cProp* weapon,
                                                  const cBaseItem** out, int32_t capacity) {
    int32_t count = 0;
    const int32_t attached = zombie != nullptr ? zombie->GetAttachedPropCount() : 0;
    for (int32_t n = 0; n < attached && count < capacity; ++n) {
        const cDynamicProp* prop = zombie->GetAttachedProp(n);
        // The two pointers have different types, so their raw addresses are compared. This relies
        // on the cProp part lying at the start of a cDynamicProp; at another offset the weapon
        // would not be recognised and would be listed too.
        if (prop == nullptr || static_cast<const void*>(prop) == static_cast<const void*>(weapon)) continue;
        if (prop->mItemDef != nullptr) out[count++] = prop->mItemDef;
    }
    return count;
}

float cGamePrestigeAwardWorld::GetWeaponKillBonus() {
    cScene* scene = Scene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    // The buff must have been raised above level 0 for the local user; otherwise the bonus is 0
    // and the scaled value is not asked for.
    if (attributes == nullptr || attributes->GetLevel(BUFF_PP_ON_WEAPON_KILL) <= 0) return 0.0f;
    return attributes->GetScaledAttribute(BUFF_PP_ON_WEAPON_KILL);
}

bool cGamePrestigeAwardWorld::OwnsComboCard(int32_t card) {
    const cPlayerDataTracker* tracker = Tracker();
    // Any state other than 0 counts as owned.
    return tracker != nullptr && tracker->GetComboCardState(card) != 0;
}

bool cGamePrestigeAwardWorld::IsRidingNamed(const cGameActor* actor, const char* vehicle) {
    return actor != nullptr && actor->GetStatusInfo().IsRidingVehicleNamed(HashName(vehicle));
}

// Links the grapple to the actor through the held object: the actor must hold an item of exactly
// this name, case included, and that same object must be among the zombie's attached props.
// Another copy of the item stuck in the zombie does not count.
bool cGamePrestigeAwardWorld::IsGrappledByHolderOf(const cZombieInfo* zombie, const cGameActor* actor,
                                                   const char* item) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return zombie != nullptr && held != nullptr && held->mItemDef != nullptr &&
           std::strcmp(held->mItemDef->GetName(), item) == 0 && zombie->HasAttachedProp(held);
}

// Follows the prop to its extension, then to the vehicle and its driver. A prop that is no
// vehicle, or a vehicle without a driver, gives false.
bool cGamePrestigeAwardWorld::HasLocalDriver(const cProp* weapon) {
    const cDynamicProp* dynamic = Dynamic(weapon);
    cDynamicPropExtension* extension = dynamic != nullptr ? dynamic->GetExtension() : nullptr;
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    return vehicle != nullptr && IsLocal(vehicle->GetDriver());
}

// Goes by the item's class name, so it says nothing about whether anyone is riding; HasLocalDriver
// answers that.
bool cGamePrestigeAwardWorld::IsVehicleWeapon(const cProp* weapon) {
    const cBaseItem* item = GetItem(weapon);
    return item != nullptr && (item->IsA("cBikeItem") || item->IsA("cWheelchairBikeItem"));
}

bool cGamePrestigeAwardWorld::IsHeldBy(const cProp* weapon, const cGameActor* actor) {
    const cDynamicProp* dynamic = Dynamic(weapon);
    return dynamic != nullptr && actor != nullptr && dynamic->GetParentAsActor() == actor;
}

bool cGamePrestigeAwardWorld::IsInFlight(const cProp* prop) {
    const cDynamicProp* dynamic = Dynamic(prop);
    // Only the lowest bit is read: 0x3 counts as in flight, 0x2 does not. The dice world's
    // IsInFlight uses the same bit.
    return dynamic != nullptr && (dynamic->mFlightBits & 0x1) != 0;
}

int32_t cGamePrestigeAwardWorld::EvaluateWeaponKill(const cBaseItem* item, const tPrestigeKill& kill, bool ownItem,
                                                    bool* combo, float* delay) {
    const cPrestigePointInfoItem* rule = cPrestigePointsManager::GetRuleObject(item);
    if (rule == nullptr) return 0;
    tAttackAward award;
    // The weapon item is passed along only if the caller says the rule belongs to the weapon's own
    // item; otherwise the rule gets null there. The delay pointer goes straight to the rule, which
    // may write through it.
    rule->GetAttackAward(&award, kill.mAttacker, kill.mZombie, kill.mHit, kill.mWeapon, delay,
                         ownItem ? item->As<cPlayerWeaponItem>() : nullptr);
    if (combo != nullptr) *combo = award.mCritical != 0;
    return award.mPoints;
}

const cBaseItem* cGamePrestigeAwardWorld::GetGrappleLinkedItem(const cZombieInfo* zombie) {
    // The grapple link's holder is the actor grabbing the zombie; its object is what that actor holds.
    const tZombieUpdateInfo* body = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    const cGameActor* holder = body != nullptr ? body->mGrabbingActor : nullptr;
    // Only a local holder counts. When a remote player or an NPC has the grab, no item is reported
    // and this link earns nothing here.
    const cDynamicProp* held = holder != nullptr && IsLocal(holder) ? holder->GetStatusInfo().GetHeldObject() : nullptr;
    return held != nullptr ? held->mItemDef : nullptr;
}

tSkillMoveStanding cGamePrestigeAwardWorld::GetSkillMoveStanding(const cGameActor* attacker) {
    tSkillMoveStanding standing;
    // A null attacker gets the standing as its own defaults leave it.
    if (attacker == nullptr) return standing;
    const cHumanStatusInfo& status = attacker->GetStatusInfo();
    standing.mFreefallLanding = status.IsInState159WithEvent();
    standing.mFreefallEnding = status.IsInState161WithEvent();
    standing.mState152 = status.IsInAnimState152();
    standing.mSkillEvent = status.HasActiveAnimEvent0x86a1844b();
    // The activity kind is an NPC's action status; players have none.
    standing.mActivityKind = attacker->HasNPCStatusInfo() ? status.mNPCActionStatus : -1;
    return standing;
}

// Without a tracker the payment is dropped silently; nothing is queued for later.
void cGamePrestigeAwardWorld::Pay(int32_t amount, const COORD3& position, bool combo) {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->AwardPrestigePointsAt(amount, position, combo ? 1 : 0, false);
}

void cGamePrestigeAwardWorld::PayPending(int32_t amount) {
    if (cPlayerDataTracker* tracker = Tracker()) tracker->AwardPendingPoints(amount);
}

// The bonus is the local user's scaled buff value, or 0 while that buff is at level 0.
void cGamePrestigeAwardWorld::PayRerodiKill(int32_t bodyType) {
    cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr) return;
    cScene* scene = Scene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    const float bonus = attributes != nullptr && attributes->GetLevel(BUFF_PP_ON_RERODI_KILL) > 0
                            ? attributes->GetScaledAttribute(BUFF_PP_ON_RERODI_KILL)
                            : 0.0f;
    // Body type 22 has its own tracker entry and every other value takes the second one. Type 24
    // belongs there, but so would 30, so callers must pass only 22 to 26.
    if (bodyType == 22)
        tracker->OnRerodiKill22(bonus);
    else
        tracker->OnRerodiKill23To26(bonus);
}

void cGamePrestigeAwardWorld::CountKill(const tPrestigeKill& kill) {
    cAIManager* ai = GameAI();
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    // Only a zombie that is really dead raises the kill event: health of exactly 0 counts, while
    // 0.5 left does not.
    if (av != nullptr && kill.mZombie != nullptr && kill.mZombie->mHealth <= 0.0f)
        av->DispatchEvent(tAVEvent(AV_EVENT_KILL));
}

void cGamePrestigeAwardWorld::GrantAllComboCards() {
    cPlayerDataTracker* tracker = Tracker();
    if (tracker != nullptr) tracker->UnlockComboCardsQuietly(cComboCardItem::LAST_CARD);
}

int32_t cGamePrestigeAwardWorld::GetActionAnimState(const cGameActor* attacker) {
    if (attacker == nullptr) return -1;
    const cHumanStatusInfo& status = attacker->GetStatusInfo();
    const cDynamicProp* held = status.GetHeldObject();
    // The action is looked up from two things, the held object's item and the actor's current
    // action. With empty hands or no matching action the answer is -1.
    const tItemAction* action = held != nullptr ? GetItemAction(held->mItemDef, status.mCurrentAction) : nullptr;
    return action != nullptr ? action->mDesiredState : -1;
}

bool cGamePrestigeAwardWorld::GetNodePosition(const cProp* prop, int32_t node, COORD3* at) {
    auto* dynamic = const_cast<cDynamicProp*>(Dynamic(prop));
    // The node is checked first, so a model without it reports false and leaves the caller's
    // position untouched instead of giving a position for a node that is not there.
    if (dynamic == nullptr || dynamic->FindModelNode(node, 0) == nullptr) return false;
    *at = dynamic->GetNodeWorldPosition(node, 0);
    return true;
}

void cGamePrestigeAwardWorld::SendStartTestOfStrength(cGameActor* attacker, const cProp* machine, const cProp* weapon,
                                                      const COORD3& point) {
    cAIManager* ai = GameAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cStartTestOfStrengthBroadcastEvent start;
    // Dynamic turns a null machine or weapon into null, and the event is sent all the same. The
    // const_casts are there because the event takes props it may change.
    start.Set(attacker, const_cast<cDynamicProp*>(Dynamic(machine)), const_cast<cDynamicProp*>(Dynamic(weapon)), point);
    broadcasts->Broadcast(start, __FILE__, __LINE__);
}

// ---- The giant dice ----

int32_t cGameGiantDiceWorld::GetCurrentLevel() { return LevelId(); }

cDynamicProp* cGameGiantDiceWorld::FindDie(const char* instanceName) {
    cAIManager* ai = GameAI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindPropByNameString(instanceName) : nullptr;
}

const cTriggerVolumeProp* cGameGiantDiceWorld::FindVolume(const char* name) {
    cAIManager* ai = GameAI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    return environment != nullptr ? environment->FindTriggerVolume(name) : nullptr;
}

// Presence is judged by player slot 0. The tracker is asked for as well because AwardGiantDice
// cannot pay without one.
bool cGameGiantDiceWorld::HasLocalPlayer() {
    cScene* scene = Scene();
    return scene != nullptr && scene->GetPlayer(0) != nullptr && Tracker() != nullptr;
}

bool cGameGiantDiceWorld::IsHeld(const cDynamicProp* die) { return die != nullptr && die->GetParentAsActor() != nullptr; }

bool cGameGiantDiceWorld::IsInFlight(const cDynamicProp* die) { return die != nullptr && (die->mFlightBits & 0x1) != 0; }

// Both speeds are squared, which saves the square roots, so limits must be squared too: a limit of
// 0.5 is compared as 0.25. Without a physics body the outputs are not written.
bool cGameGiantDiceWorld::GetSpeeds(const cDynamicProp* die, float* linearSq, float* angularSq) {
    const cPhysicsObject* body = die != nullptr ? die->GetPhysicsObject() : nullptr;
    if (body == nullptr) return false;
    *linearSq = body->GetLinearVelocity().LengthSquared();
    *angularSq = body->GetAngularVelocity().LengthSquared();
    return true;
}

// Turns each of the die's own axes into world space and keeps its vertical part, which shows the
// side facing up. An unrotated die gives 0, 1, 0 and one turned upside down gives 0, -1, 0. A
// value near 1 or -1 means that axis points up or down; values in between mean the die is tilted.
bool cGameGiantDiceWorld::GetUpComponents(const cDynamicProp* die, float up[3]) {
    const cPhysicsObject* body = die != nullptr ? die->GetPhysicsObject() : nullptr;
    if (body == nullptr) return false;
    const QUAT rotation = body->GetRotation();
    up[0] = rotation.RotateVector(COORD3(1.0f, 0.0f, 0.0f)).y;
    up[1] = rotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f)).y;
    up[2] = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f)).y;
    return true;
}

bool cGameGiantDiceWorld::IsInside(const cTriggerVolumeProp* volume, const cDynamicProp* die) {
    const tPropTransform* transform = die != nullptr ? die->GetEmbeddedRecord() : nullptr;
    // Only the die's position is tested, not its extent, so a die overlapping the edge counts by
    // that one point.
    return volume != nullptr && transform != nullptr && volume->ContainsPoint(transform->mPosition);
}

bool cGameGiantDiceWorld::AwardGiantDice() {
    // Once per game: the award byte the feat keeps in the progress record.
    cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr || tracker->mAwardBytes[GIANT_DICE_BYTE] != 0 ||
        !tracker->AddPrestigePoints(GIANT_DICE_POINTS, GIANT_DICE_MESSAGE))
        return false;
    // Set only after the points were accepted. If AddPrestigePoints refuses, the byte stays 0 and
    // a later throw can still be paid.
    tracker->mAwardBytes[GIANT_DICE_BYTE] = 1;
    cScene* scene = Scene();
    // The sound needs the player's position. Without a player it is skipped, but the award stands
    // and the method still returns true.
    if (const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr)
        cAudioManager::Instance().StartSound("VardoEmotePositive", "", player->GetPosition(), COORD3(0.0f, 0.0f, 0.0f),
                                             "Default");
    dbLog("[PRESTIGE] The giant dice show seven: the feat pays\n");
    return true;
}

void RunTestOfStrength(cGameActor* striker, cDynamicProp* machine) {
    // The credit comes before the machine check, so a local striker is credited even when the
    // machine pointer is null.
    if (IsLocal(striker))
        if (cPlayerDataTracker* tracker = Tracker()) tracker->AwardTestOfStrength();
    if (machine == nullptr) return;
    machine->PlayAnimation(0, 0, TEST_OF_STRENGTH_ANIMATION, 0, true);
    const tPropTransform* transform = machine->GetEmbeddedRecord();
    const COORD3 at = transform != nullptr ? transform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    cAudioManager::Instance().StartSound("fx_testofstrength", "TestOfStrength", at, COORD3(0.0f, 0.0f, 0.0f),
                                         "Default");
}

void InstallPrestigeAwardWorld() {
    cPrestigePointsManager::SetDefaultWorld(&gAwards);
    cGiantDiceThrownForPP::SetDefaultWorld(&gDice);
}

void RemovePrestigeAwardWorld() {
    // Both defaults are cleared whatever is registered at the time, with no comparison against
    // this file's objects.
    cPrestigePointsManager::SetDefaultWorld(nullptr);
    cGiantDiceThrownForPP::SetDefaultWorld(nullptr);
}
