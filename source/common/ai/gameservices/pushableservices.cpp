// A pushable's questions answered by the actors, the game scene and the physics world.
#include "source/common/ai/gameservices/pushableservices.h"

#include <cmath>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/animation/events/zombieattackevents.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// The lifting states, and the front lift of AlternateMode 1.
constexpr int32_t FRONT_LIFT_STATE = 601;
// The chipper's hit: the specialized attack, by a player; the zombie manager takes the zombie back
// with a full update.
constexpr int32_t CHIP_ATTACK_TYPE = 13;
// Goes into the damage event as the kind of attacker, which tells the receiver to read the
// attacker index as a player's.
constexpr int32_t ATTACKER_PLAYER = 0;
constexpr int32_t REUSE_FULL_UPDATE = 1;

// Looks the phantom up on each call instead of keeping it, so no stale pointer is left when the
// factory goes. Null while there is no factory.
cPhysicsPhantomObject* GroundPhantom() {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    return factory != nullptr ? factory->GetQueryPhantom(PHANTOM_PUSHABLE) : nullptr;
}

// The class has no fields, so this one object can answer for several scenes at once; each method
// finds its scene from its arguments or from the game.
cGamePushableServices gPushableServices;

}  // namespace

bool cGamePushableServices::IsRemote(const cGameActor& actor) { return actor.IsRemote(); }

// Heading is in radians, measured from +z towards +x: 0 gives (0, 0, 1) and a quarter turn gives
// (1, 0, 0). Since sine and cosine share one angle, the length is 1 without normalizing.
COORD3 cGamePushableServices::GetForwardVector(const cGameActor& actor) {
    const float heading = actor.GetHeading();
    return COORD3(std::sin(heading), 0.0f, std::cos(heading));
}

bool cGamePushableServices::IsInLiftAnimState(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimStateSet595();
}

bool cGamePushableServices::IsInFrontLiftAnimState(const cGameActor& actor) {
    return actor.GetStatusInfo().GetCurrentAnimState() == FRONT_LIFT_STATE;
}

bool cGamePushableServices::IsInAnimState602(const cGameActor& actor) {
    return actor.GetStatusInfo().IsInAnimState602();
}

bool cGamePushableServices::IsCarrying(const cGameActor& actor) { return actor.GetStatusInfo().mCarrying; }

// The pushable plays no part in the answer, which depends on the actor alone.
bool cGamePushableServices::IsGrabBlocked(const cGameActor& actor, const cPushable&) {
    return cPlayerAIPushableLogic::IsGrabBlockedFor(actor);
}

// Without a game, a scene or a player interface there is no input to read, and the actor counts as
// not charging.
bool cGamePushableServices::IsCharging(const cGameActor& actor) {
    const cScene* scene = cGame::Instance() != nullptr ? cGame::Instance()->GetGameScene() : nullptr;
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsActionPressed(&actor, cPlayerAIPushableLogic::ACTION_ARENA_PUSH, false);
}

// Both halves are needed: the goal may be current while nothing is attached, and a pushable may be
// attached while another goal runs. The const_cast is there only because the lookup takes a
// non-const actor; nothing is written through it.
bool cGamePushableServices::IsPushing(const cGameActor& actor) {
    const cActorComponents* goals = GetActorComponents(const_cast<cGameActor*>(&actor));
    return goals != nullptr && goals->mCurrentGoal == GOAL_PUSHABLE &&
           actor.GetStatusInfo().mAttachedPushable.Get() != nullptr;
}

cPhysicsObject* cGamePushableServices::GetProxyBody(const cGameActor& actor) { return actor.mProxy; }

// A minigames manager alone is not enough; it must also be active.
bool cGamePushableServices::IsMinigameArena() {
    const cScene* scene = cGame::CurrentGameScene();
    const cMinigamesAssetManager* minigames = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    return minigames != nullptr && minigames->IsActive();
}

// Falls back to player 0 when there is no game scene, so a caller can't tell that case from a real
// player 0.
int32_t cGamePushableServices::GetLocalPlayerIndex() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

// Sets the box of the phantom that CastGround then casts through, so it has to be called before
// the cast, with a box that covers the ray. Does nothing while there is no phantom.
void cGamePushableServices::SetGroundQueryBox(const COORD3& low, const COORD3& high) {
    if (cPhysicsPhantomObject* phantom = GroundPhantom()) phantom->SetAabb(low, high);
}

// On a miss, fraction and normal keep what the caller had in them, so they may be read only after
// a true result. The fraction runs along the way from the first point to the second: 0.25 on a ray
// 4 units long is a hit 1 unit from its start.
bool cGamePushableServices::CastGround(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal) {
    cRayCastHit hit;
    if (!WorldLinearCast(GroundPhantom(), from, to, &hit)) return false;
    fraction = hit.mFraction;
    normal = hit.mNormal;
    return true;
}

// Takes the body's entity out of the physics world but doesn't delete the body object. Without a
// physics library or an entity there is nothing to take out.
void cGamePushableServices::RemoveFromWorld(cPhysicsObject& body) {
    if (gLibPhysics != nullptr && body.GetEntity() != nullptr) gLibPhysics->RemoveEntity(body.GetEntity());
}

void cGamePushableServices::RefreshHeldItem(cGameActor& actor) {
    if (cInventoryManager* inventory = ActorInventory(&actor)) inventory->RefreshHeldItem(&actor);
}

// The distance comes from the item definition of the owning prop, and only if that is a physics
// item. Otherwise the radius is 0.
float cGamePushableServices::GetPickUpRadius(const cPushable& pushable) {
    const cDynamicProp* owner = pushable.GetOwner();
    const cPhysicsItem* item = owner != nullptr && owner->mItemDef != nullptr ? owner->mItemDef->As<cPhysicsItem>() : nullptr;
    return item != nullptr ? item->mInteractDistance : 0.0f;
}

void InstallPushableServices() { SetPushableServices(&gPushableServices); }

// Compares addresses, so that a different set installed in the meantime stays in place; only this
// one is taken out.
void RemovePushableServices() {
    if (&GetPushableServices() == &gPushableServices) SetPushableServices(nullptr);
}

// The output is written only on success, so a zombie without a pose matrix for the bone leaves the
// caller's value as it was.
bool cGamePushableServices::GetZombieBonePosition(const cZombieInfo& zombie, int32_t bone, COORD3& out) {
    MATRIX44 matrix;
    if (!zombie.GetPoseBoneMatrix(bone, &matrix)) return false;
    out = matrix.GetTranslation();
    return true;
}

int32_t cGamePushableServices::FindNearestLimb(const cZombieInfo& zombie, const COORD3& point, float radius) {
    const int32_t limb = zombiequeries::FindNearestLimb(zombie, point, radius, false);
    // The queries have their own value for no limb; the pushable's side expects -1, so it is
    // translated here.
    return limb == ZOMBIE_LIMB_NONE ? -1 : limb;
}

// Bone 0 is the root. Without a pose matrix for it, the height of the zombie's own position stands
// in, so the caller gets a usable height either way.
float cGamePushableServices::GetZombieRootHeight(const cZombieInfo& zombie) {
    MATRIX44 matrix;
    return zombie.GetPoseBoneMatrix(0, &matrix) ? matrix.GetTranslation().y : zombie.GetPosition().y;
}

// The key is the hash of the picked set's name. It is left untouched when there is no events
// manager or no set of that kind, so the result has to be checked first.
bool cGamePushableServices::GetHoldAnimationSet(uint32_t& key) {
    cZombieEventsManager* events = GetZombieEventsManager(GetGameServicesScene());
    const cZombieAnimSetItem* set =
        events != nullptr ? events->PickSpecialAnimSet(cZombieSpecialAnimSets::KIND_PUSHING) : nullptr;
    if (set == nullptr) return false;
    key = set->GetNameHash();
    return true;
}

// The scene is the pusher's here, not the pushable's as in the taken and released notices below.
// If the scene, its AI manager or the player AI is lacking, the expiry has no effect.
void cGamePushableServices::OnPropExpired(cGameActor& pusher, cPushable& pushable) {
    cScene* scene = pusher.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cPlayerAI* player = ai != nullptr ? cPlayerAI::Of(*ai) : nullptr)
        player->HandlePropExpired(&pusher, pushable.GetOwner());
}

namespace {

// Reaches the AI manager through the prop that owns the pushable. A result other than null
// therefore also proves that the owner exists, which the two notices below rely on when they pass
// it on.
cAIManager* AIOfPushable(const cPushable& pushable) {
    cScene* scene = pushable.GetOwner() != nullptr ? pushable.GetOwner()->mScene : nullptr;
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

// The notice carries the actor and the prop as plain words holding their addresses, in that order.
// The receiver has to cast them back to the same types, so a changed order or type here would not
// be caught by the compiler.
void cGamePushableServices::OnPushableTaken(cGameActor& actor, cPushable& pushable) {
    if (cAIManager* ai = AIOfPushable(pushable))
        ai->OnNotify15(reinterpret_cast<tAIWord>(&actor), reinterpret_cast<tAIWord>(pushable.GetOwner()));
}

// Counterpart of OnPushableTaken, with the same two words in the same order under another notice.
void cGamePushableServices::OnPushableReleased(cGameActor& actor, cPushable& pushable) {
    if (cAIManager* ai = AIOfPushable(pushable))
        ai->OnNotify25(reinterpret_cast<tAIWord>(&actor), reinterpret_cast<tAIWord>(pushable.GetOwner()));
}

// The player is looked up in the scene the prop is in. An empty player slot, or a pushable without
// an owner or scene, ends it before anything is sent.
void cGamePushableServices::GiveToPlayer(int32_t player, cPushable& pushable) {
    cScene* scene = pushable.GetOwner() != nullptr ? pushable.GetOwner()->mScene : nullptr;
    cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr;
    if (actor == nullptr) return;
    cAttachPropToPlayerBroadcastEvent take(20);
    take.mActor = actor;
    take.mProp = pushable.GetOwner();
    take.mAttachType = 0;
    // Sent on this machine only. The hand-over came from a peer, so sending it on would repeat it
    // on the other machines.
    broadcasthandlers::Send(scene, take, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
}

// Moves nothing itself: it leaves a velocity in the status and raises the flag that marks it as
// set. A second call before the velocity is taken replaces the first one; the two don't add up.
void cGamePushableServices::KnockBack(cGameActor& pusher, const COORD3& velocity) {
    cActorStatusInfo& status = pusher.GetStatusInfo();
    status.mPushVelocity = velocity;
    status.mPushVelocitySet = true;
}

// Works through the AI manager of the zombie's scene, or of the services' scene if the zombie has
// none. Without a manager neither the damage nor the reuse happens, so the zombie stays as it is.
void cGamePushableServices::ChipZombie(cZombieInfo& zombie, int32_t player) {
    cScene* scene = zombie.GetScene() != nullptr ? zombie.GetScene() : GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    cZombieTakingDamageBroadcastEvent::tPacked packed;
    packed.mZombieIndex = zombie.GetZombieIndex();
    packed.mHitType = CHIP_ATTACK_TYPE;
    packed.mAttackerIndex = player;
    packed.mAttackerKind = ATTACKER_PLAYER;
    cZombieTakingDamageBroadcastEvent damage;
    const COORD3 none(0.0f, 0.0f, 0.0f);
    damage.Set(packed, -1, -1, none, none, 0.0f, zombie.mHeading, 0.0f, -1, 0.0f, 0.0f, nullptr, 255);
    // Without a broadcast manager the damage is left out, but the zombie is still handed back
    // below.
    if (cBroadcastManager* broadcasts = ai->GetBroadcastManager())
        broadcasts->Broadcast(damage, "pushablezombies.cpp", __LINE__);
    // Comes last because the event above is filled from the zombie's index and heading and names
    // it by that index, so it has to go out before the zombie is taken for reuse.
    ai->GetHandlerServices().AcquireZombieForUse(&zombie, REUSE_FULL_UPDATE);
}

// Picks the scene as ChipZombie does. The position is read from the zombie at the moment of the
// call, so points for a zombie that is also chipped belong before it is handed back.
void cGamePushableServices::AwardPoints(cZombieInfo& zombie, int32_t points) {
    cScene* scene = zombie.GetScene() != nullptr ? zombie.GetScene() : GetGameServicesScene();
    AwardPointsWithAttributeBonus(scene, points, zombie.GetPosition());
}
