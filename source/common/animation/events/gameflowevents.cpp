// Game-flow events: magazine, phone, save, prestige, durability, microgame and fire-pit money.
#include "source/common/animation/events/gameflowevents.h"

#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/animation/events/zombieattackevents.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Turns points in an actor's animation into calls on the game's managers: phone, save, prestige
// points, prop durability, a microgame broadcast and money for a fire pit. Handlers reach those
// managers from the actor through its scene and the AI manager, and do nothing when a link they
// need is null. Property values are registered first, then Finish hashes the action names, so the
// focus and update handlers can send a ready hash. The fire-pit event is the one with state
// outside the actor: a static table of spawned bundles shared by its instances, emptied at the
// start of each throw.
constexpr float RADIANS_PER_DEGREE = 0.017453292f;
// The stream from which each money bundle draws its one random number; BundleVelocity takes both
// the turn and the height from that draw.
constexpr int32_t RANDOM_STREAM = 0;

}  // namespace

// ---- cReadMagazineAnimEvent ----

void cReadMagazineAnimEvent::OnActorGainFocus(cGameActor* actor) const {
    // The magazine items and their two values come with the item definitions (asset factory); until
    // a held object can be one there is nothing to dispatch.
    (void)actor;
}

// ---- cPhoneEvent ----

void cPhoneEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("PickupPhone", ANIM_PROPERTY_BOOL, &mPickupPhone);
    RegisterAnimProperty("PutdownPhone", ANIM_PROPERTY_BOOL, &mPutdownPhone);
}

void cPhoneEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    if (ai == nullptr) return;
    // The two flags are tested independently, so an event with both set reports the pickup first
    // and the put-down after it.
    if (mPickupPhone) ai->OnPhonePickedUp(1, actor);
    if (mPutdownPhone) ai->OnPhonePutDown(0, actor);
}

// ---- cSaveLoadEvent ----

void cSaveLoadEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    // A missing AI manager leads to a null av here, so the save event is dropped without a further
    // check.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(AV_SAVE);
}

// ---- cAwardPPEvent ----

void cAwardPPEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // An empty hand and a held prop without an item definition both end as a null item, which
    // awards nothing.
    const cBaseItem* item = held != nullptr ? held->mItemDef : nullptr;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr;
    // A non-null prestige manager also proves ai is non-null, which is why ai is used below
    // without another test.
    if (item == nullptr || prestige == nullptr) return;
    // A worn theme that owns the item pays by its own rules.
    const cThemeManager* themes = ai->GetThemeManager();
    const cBaseItem* owner = themes != nullptr ? themes->FindThemeOwner(item) : nullptr;
    // Shown where the actor's synchronised zombie is, when it has one.
    const cZombieInfo* partner = actor->GetStatusInfo().mAnimEvents.mSyncPartner.Get();
    prestige->AwardItemUse(item, owner, partner != nullptr ? partner->GetPosition() : actor->GetPosition());
}

// ---- cSetDurabilityEvent ----

void cSetDurabilityEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("SetUnlimitedDurability", ANIM_PROPERTY_BOOL, &mSetUnlimitedDurability);
    RegisterAnimProperty("SetDeltaDurability", ANIM_PROPERTY_FLOAT, &mSetDeltaDurability);
}

// Works in one of two ways. With the unlimited flag it marks the held prop with STATE_NO_DAMAGE
// until focus is lost, and the delta is ignored. Otherwise it adds the delta to the durability
// once, and that change stays after the event ends.
void cSetDurabilityEvent::OnActorGainFocus(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    if (mSetUnlimitedDurability) {
        held->mStateBits |= cDynamicProp::STATE_NO_DAMAGE;
        return;
    }
    const float changed = held->mDurability + mSetDeltaDurability;
    // The result never falls below MIN_DURABILITY: 10 with a delta of -4 gives 6, while 1.5 with
    // -3 gives -1.5 and is stored as 1. A sum that is NaN or infinite is also stored as 1, so it
    // can't spread into later arithmetic.
    held->mDurability = std::isfinite(changed) && changed > MIN_DURABILITY ? changed : MIN_DURABILITY;
    cAIManager* ai = animevents::AIManagerOf(animevents::SceneOf(actor));
    // Runs after the new durability is stored, so the theme manager is handed a prop that already
    // carries it.
    if (const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr)
        themes->ApplyThemeWeightToProp(actor, held);
}

void cSetDurabilityEvent::OnActorLoseFocus(cGameActor* actor) const {
    // Only the unlimited mode sets the bit on gain, so an event that applied a delta has nothing
    // to undo and leaves the bit alone.
    if (!mSetUnlimitedDurability || !animevents::IsLocalActor(actor)) return;
    if (cDynamicProp* held = actor->GetStatusInfo().GetHeldObject())
        held->mStateBits &= static_cast<uint8_t>(~cDynamicProp::STATE_NO_DAMAGE);
}

// ---- cMicroGameEvent ----

void cMicroGameEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("CustomAction", ANIM_PROPERTY_STRING, &mCustomAction);
    RegisterAnimProperty("Arg", ANIM_PROPERTY_INT, &mArg);
    RegisterAnimProperty("MicroGameType", ANIM_PROPERTY_INT, &mMicroGameType);
}

bool cMicroGameEvent::Finish() {
    // Hashed once here so that OnActorUpdate, which sends on each call, needs no string work. The
    // text must have been read before this runs.
    mCustomActionHash = HashName(mCustomAction.GetText());
    return true;
}

void cMicroGameEvent::OnActorUpdate(cGameActor* actor) const {
    if (!animevents::IsLocalActor(actor)) return;
    cMicrogameAnimBroadcastEvent event;
    event.mMicrogameType = mMicroGameType;
    // The broadcast field is signed, so the hash is cast; a hash with its top bit set appears
    // there as a negative number.
    event.mAnimEvent = static_cast<int32_t>(mCustomActionHash);
    event.mArg = mArg;
    animevents::SendFromActor(actor, event, __FILE__, __LINE__);
}

// ---- cFirePitThrowMoneyEvent ----

tPropHandle cFirePitThrowMoneyEvent::sMoneyProps[MAX_MONEY_PROPS];

// Constructing an event also empties the shared table, destroying bundles left by any other
// instance. No scene is known yet, so CleanUp falls back to the scene each prop belongs to.
cFirePitThrowMoneyEvent::cFirePitThrowMoneyEvent() { CleanUp(nullptr); }

void cFirePitThrowMoneyEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("CustomAction", ANIM_PROPERTY_STRING, &mCustomAction);
}

bool cFirePitThrowMoneyEvent::Finish() {
    mCustomActionHash = HashName(mCustomAction.GetText());
    return true;
}

// Both limits are strict: exactly 10000 gives 2 and exactly 1000 gives 1. The largest answer must
// not exceed MAX_MONEY_PROPS, since the throw uses it to index the table.
int32_t cFirePitThrowMoneyEvent::CountBundles(float gameValue) {
    if (gameValue > 10000.0f) return 3;
    return gameValue > 1000.0f ? 2 : 1;
}

COORD3 cFirePitThrowMoneyEvent::BundleVelocity(const COORD3& direction, uint32_t r) {
    // The remainder is made signed before the subtraction; in unsigned arithmetic any remainder
    // above 5 would wrap to a huge value. The turn runs from 5 degrees at remainder 0 to -5 at
    // remainder 10.
    const float angle = static_cast<float>(5 - static_cast<int32_t>(r % 11)) * RADIANS_PER_DEGREE;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Turned about the up axis; headings run from +z towards +x.
    COORD3 velocity(THROW_SPEED * (direction.x * c + direction.z * s), THROW_SPEED * direction.y,
                    THROW_SPEED * (direction.z * c - direction.x * s));
    // Adds 12 to 16 to the height. For r = 7 the turn is 5 - 7 = -2 degrees and the added height
    // is 2 - 2 + 14 = 14.
    velocity.y += static_cast<float>(static_cast<int32_t>(r % 5) - 2 + 14);
    return velocity;
}

void cFirePitThrowMoneyEvent::CleanUp(cScene* scene) {
    for (tPropHandle& handle : sMoneyProps) {
        cDynamicProp* prop = handle.Get();
        // The entry is cleared before the prop is destroyed, so the table holds no handle to it
        // during that call, and a handle that no longer resolves is dropped as well.
        handle.Clear();
        if (prop == nullptr) continue;
        // The caller's scene wins when given; otherwise each prop names its own, which lets a call
        // without a scene still find the environment.
        cScene* owner = scene != nullptr ? scene : prop->mScene;
        if (cEnvironmentManager* environment = animevents::EnvironmentOf(owner)) environment->DestroyPropByPointer(prop);
    }
}

// Clears the last throw, finds the release point, aims at the pit, spawns the bundles and then
// tells the microgame. The clearing comes before the pit is checked, so an actor without a fire
// pit still removes the earlier bundles.
void cFirePitThrowMoneyEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    cScene* scene = animevents::SceneOf(actor);
    // The last throw's bundles go before new ones are remembered in their places.
    CleanUp(scene);
    cDynamicProp* pit = actor->GetStatusInfo().mHandMove.mFirePit.Get();
    cDynamicPropExtension* extension = pit != nullptr ? pit->GetExtension() : nullptr;
    const cMicroGame* game = extension != nullptr ? extension->AsMicroGame() : nullptr;
    cEnvironmentManager* environment = animevents::EnvironmentOf(scene);
    if (game == nullptr || environment == nullptr) return;

    COORD3 release = actor->GetPosition();
    const int32_t bone = actor->FindBoneIndex(RELEASE_NODE);
    // Without a usable bone the bundles start from the actor's position set above.
    if (bone >= 0 && bone < actor->GetNumBones()) {
        MATRIX44 node;
        actor->GetObjectNodeWorldMatrix(node, bone, false, 0);
        release = node.GetTranslation();
    }
    COORD3 direction = (pit->mTransform != nullptr ? pit->mTransform->mPosition : release) - release;
    direction.y = 0.0f;
    const float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // A zero length can't be normalised. It occurs when the pit is level with the release point on
    // the ground plane, or has no transform and so falls back to the release point itself; +z is
    // used then.
    direction = length > 0.0f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);

    const int32_t bundles = CountBundles(game->GetGameValue());
    for (int32_t i = 0; i < bundles; ++i) {
        // CleanUp has emptied the whole table, so entries past this throw's count stay empty.
        tPropSpawnRequest request;
        request.Set("FirePitMoney", release, 0, 0);
        const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
        cProp* made = id >= 0 ? environment->GetPropByInstanceId(id) : nullptr;
        // A negative id, an id that finds no prop and a prop that isn't dynamic all become null;
        // the IsDynamic test is what makes the downcast valid.
        cDynamicProp* money = made != nullptr && made->IsDynamic() ? static_cast<cDynamicProp*>(made) : nullptr;
        // A failed spawn leaves its entry empty.
        sMoneyProps[i] = tPropHandle::Of(money);
        if (money == nullptr) continue;
        animevents::CountSpawn();
        // Each bundle takes a new draw, so bundles released from the same point can part in
        // heading and height.
        money->SetLinearVelocity(BundleVelocity(direction, Rand(RANDOM_STREAM)));
    }
    // The microgame is told once per throw, after the loop, whatever the number of bundles that
    // spawned.
    cAIManager* ai = animevents::AIManagerOf(scene);
    if (cEconomyAI* economy = ai != nullptr ? ai->GetEconomyAI() : nullptr)
        economy->SendToMicroGame(FIRE_PIT_MICROGAME, mCustomActionHash, 0);
}
