// The handlers of the events that throw, launch, create, break, damage and attach props, play hit
// effects, work doors, and create or enter trigger volumes. Each runs on every machine the event
// reaches and changes the local world; a reference this machine does not hold ends it quietly.
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"

namespace broadcasthandlers {

namespace {

// Feet in the throw offset of a definition, metres in the world.
constexpr float FEET_TO_METRES = 0.3048037f;
constexpr float CREATED_THROW_SEPARATION = 0.4f;
// Multiplies the event's direction without normalising it, so a direction of length 1 leaves at 15
// and one of length 2 at 30.
constexpr float LAUNCH_SPEED = 15.0f;
constexpr uint32_t FLAG_THROWN = 0x2000;
// Set by CreateAndThrowPropHandler on both of its paths, while FLAG_THROWN is set there only when
// the throw is applied directly.
constexpr uint32_t FLAG_CREATED_BY_THROW = 0x2000000;
constexpr uint32_t FLAG_FIXED_RENDER = 0x10000;
constexpr int32_t RENDER_LAYER = 2;
constexpr int32_t TELEMETRY_KIND_EVENT = 14;
constexpr int32_t DOOR_ANIMATION = 313;
// Goes with DOOR_ANIMATION when DoorSideQuery answers true; DOOR_PARAMETER goes with it when the
// answer is false and the door is not animation free.
constexpr int32_t DOOR_PARAMETER_SIDE = 6;
constexpr int32_t DOOR_PARAMETER = 38;
constexpr int32_t TRIGGER_VOLUME_KIND_LOCAL_PLAYER = 35;
// The highest id EffectId lets through. The packed field is 9 bits wide and can hold up to 511, so
// 371 to 511 can arrive and are read as no effect.
constexpr int32_t NUM_EFFECT_IDS = 370;

// Adds bits and clears none. A prop without a transform has nowhere to keep them and is passed
// over silently.
void SetFlag(cDynamicProp* prop, uint32_t bits) {
    if (prop->mTransform) prop->mTransform->mFlag |= bits;
}

// Folds a missing prop and a missing body into one null, so callers need a single test.
cPhysicsObject* Physics(const cProp* prop) { return prop ? prop->GetPhysicsObject() : nullptr; }

// ---- Throwing and launching ----

void PropThrownHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The cast below relies on this test having matched the event to its type; the other handlers
    // open the same way for the same reason.
    if (!IsFor(envelope, event, cPropThrownBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    auto* thrown = static_cast<cPropThrownBroadcastEvent*>(event);
    cDynamicProp* prop = thrown->mProp;
    if (!ai || !prop) return;
    // Refused before the prop is touched, so a bad event leaves it with its holder and with its
    // old motion.
    if (!thrown->HasFiniteMotion()) {
        dbLog("PropThrown: a motion value for %s is not a number, refused\n", prop->GetName());
        return;
    }
    cHandlerServices& services = ai->GetHandlerServices();
    const tEventObjectRef& thrower = thrown->mThrower;
    // Each pointer is read only under its own kind. A thrower of neither kind leaves both null,
    // and the prop is then thrown without a release step.
    cGameActor* actor = thrower.mKind == tEventObjectRef::KIND_ACTOR ? thrower.mActor : nullptr;
    cZombieInfo* zombie = thrower.mKind == tEventObjectRef::KIND_ZOMBIE ? thrower.mZombie : nullptr;

    if (actor) {
        if (services.GetExtension(prop) == ePropExtension::PUSHABLE) {
            if (zombie) {
                services.ReleaseAttachments(prop);
                ai->OnPropLeftZombie(prop, zombie);
            }
        } else if (services.IsInHandSlot(actor, prop)) {
            // The release is reported only for a prop that is in the actor's hand slot, so a prop
            // the actor has already let go of is not released again.
            ai->NotifyPropReleased(actor, prop, 0);
        }
    } else if (zombie) {
        // Unlike the actor's case, nothing asks here whether the zombie holds the prop: the
        // attachments are released and the manager is told in any case.
        services.ReleaseAttachments(prop);
        ai->OnPropLeftZombie(prop, zombie);
    }

    COORD3 position = thrown->mPosition;
    // A definition that is not a physics item has no throw offset, and the event's position then
    // stands unchanged.
    if (const cPhysicsItem* item = AsItem<cPhysicsItem>(prop->mItemDef)) {
        const COORD3& offset = item->mThrowOffset;
        // The offset is added along the world's axes and is not turned by the throw's rotation. An
        // offset of 2 feet in y raises the prop by about 0.61 metres.
        position = COORD3(position.x + offset.x * FEET_TO_METRES, position.y + offset.y * FEET_TO_METRES,
                          position.z + offset.z * FEET_TO_METRES);
    }
    prop->SetPosition(position);
    prop->SetRotation(thrown->mRotation);
    // The old motion is cleared before ThrowProp gets the new velocity and spin, so nothing of
    // what the prop was doing remains when the throw starts.
    prop->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    prop->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    // A prop that was hidden until now has to be visible in flight.
    SetPropHidden(prop, false);
    // Only an actor is recorded as the thrower and marks the prop as thrown; after a zombie's
    // throw both stay as they were.
    if (actor) {
        services.SetThrower(prop, actor);
        SetFlag(prop, FLAG_THROWN);
    }
    services.ThrowProp(prop, thrower, thrown->mVelocity, thrown->mSpin);
    // The listeners get a bare address, the actor's or else the zombie's, with no mark of which of
    // the two it is.
    const tAIWord throwerWord = actor ? reinterpret_cast<tAIWord>(actor) : reinterpret_cast<tAIWord>(zombie);
    ai->OnPropThrown(throwerWord, reinterpret_cast<tAIWord>(prop));
    // Done last, when the thrower, the flag and the motion are all in place. A prop without a body
    // has no filter to update.
    if (Physics(prop)) services.UpdateCollisionFilterOnEntity(Physics(prop));
}

// Handles the drop as a throw without spin: the prop leaves the hand if it is there, is placed at
// rest and goes to ThrowProp. Unlike PropThrownHandler, this needs an actor, adds no throw offset,
// sets no FLAG_THROWN and does not call OnPropThrown.
void PropDroppedOverShoulderHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropDroppedOverShoulderBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    auto* dropped = static_cast<cPropDroppedOverShoulderBroadcastEvent*>(event);
    cDynamicProp* prop = dropped->mProp;
    cGameActor* actor = dropped->mActor;
    if (!ai || !prop || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (services.IsInHandSlot(actor, prop)) {
        // mFlag holds back only the inventory notice; the release on the next line is reported
        // either way.
        if (!dropped->mFlag) services.SetInventoryChanged();
        ai->NotifyPropReleased(actor, prop, 0);
    }
    prop->SetPosition(dropped->mPosition);
    prop->SetRotation(dropped->mRotation);
    prop->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    prop->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    services.SetThrower(prop, actor);
    // ThrowProp takes its thrower as a reference with a kind, so the actor is wrapped in one here.
    tEventObjectRef thrower;
    thrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrower.mActor = actor;
    services.ThrowProp(prop, thrower, dropped->mVelocity, COORD3(0.0f, 0.0f, 0.0f));
}

// Creates the prop, then takes one of two ways. With mFlags[0] it sends a thrown event and leaves
// the throw to PropThrownHandler; without it the velocity, spin and flag are applied here. Only
// one way may run for an event, or the prop would be thrown twice.
void CreateAndThrowPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreateAndThrowPropBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    if (!ai) return;
    auto* create = static_cast<cCreateAndThrowPropBroadcastEvent*>(event);
    cHandlerServices& services = ai->GetHandlerServices();
    cDynamicProp* prop = services.CreateItem(owner, create->mRequest);
    if (!prop) return;
    const bool sendAsThrown = create->mFlags[0];
    const bool keepSynced = create->mFlags[1];
    SetFlag(prop, FLAG_CREATED_BY_THROW | (keepSynced ? tPropFlags::FLAG_KEPT_IN_SYNC : 0u));
    // The user passed is the event's sender, not this machine's own player, so the prop is
    // credited to whoever asked for it.
    services.SetRenderLayerBits(prop, event->GetHeaderUser(), RENDER_LAYER, false);
    cGameActor* actor = create->mActor;
    // With a scale of 1 the direction is already the velocity; only a player's portable item is
    // scaled.
    float scale = 1.0f;
    if (actor && actor->IsPlayer() && services.IsPortableItem(prop)) {
        const cPhysicsItem* item = AsItem<cPhysicsItem>(prop->mItemDef);
        // Throw force times weight: a force of 4 and a weight of 2.5 give 10, so the direction (0,
        // 0, 1) becomes the velocity (0, 0, 10). An item without a physics definition counts as
        // weight 1.
        scale = services.GetThrowForce(prop, actor) * (item ? item->mWeight : 1.0f);
    }
    services.SetThrower(prop, actor);
    const COORD3 velocity(create->mDirection.x * scale, create->mDirection.y * scale, create->mDirection.z * scale);
    if (sendAsThrown) {
        cPropThrownBroadcastEvent thrown;
        thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
        thrown.mThrower.mActor = actor;
        thrown.mProp = prop;
        // Position and rotation are read back from the created prop, so the event carries where
        // the prop stands now. Without a transform the position falls back to the origin.
        thrown.mPosition = prop->mTransform ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        if (prop->mTransform) thrown.mRotation = prop->mTransform->mRotation;
        thrown.mVelocity = velocity;
        thrown.mSpin = create->mSpin;
        Send(owner, thrown, BROADCAST_NORMAL, __FILE__, __LINE__);
        // Returning here leaves the motion, FLAG_THROWN, the listeners and the collision filter to
        // PropThrownHandler.
        return;
    }
    prop->SetAngularVelocity(create->mSpin);
    prop->SetLinearVelocity(velocity);
    SetFlag(prop, FLAG_THROWN);
    ai->OnPropThrown(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
    if (Physics(prop)) services.UpdateCollisionFilterOnEntity(Physics(prop));
    // The zombie is passed only when there is no actor, so the prop is grouped with one thrower at
    // most.
    services.GroupThrowerWithProp(actor, actor ? nullptr : create->mZombie, prop, CREATED_THROW_SEPARATION);
}

// Creates a prop and sets it moving without spin along the event's direction. It writes the
// velocity itself instead of calling ThrowProp, and it does not report the throw to the AI
// manager.
void CreateAndLaunchPropHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cCreateAndLaunchPropBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    auto* launch = static_cast<cCreateAndLaunchPropBroadcastEvent*>(event);
    // Tested before CreateItem, so a refused event leaves no prop behind.
    if (!launch->HasFiniteMotion()) {
        dbLog("CreateAndLaunchProp: a position or direction is not a number, refused\n");
        return;
    }
    cDynamicProp* prop = services->CreateItem(owner, launch->mRequest);
    if (!prop) return;
    prop->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
    const COORD3& d = launch->mDirection;
    prop->SetLinearVelocity(COORD3(d.x * LAUNCH_SPEED, d.y * LAUNCH_SPEED, d.z * LAUNCH_SPEED));
    SetFlag(prop, FLAG_THROWN);
    services->SetThrower(prop, launch->mActor);
}

// One component that is NaN or infinite is enough to fail the whole vector.
bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A peer's launch must carry numbers.
bool HasFiniteLaunch(const cLaunchProjectileBroadcastEvent& launch) {
    // The rotation has four parts and IsFinite takes three, so its parts are tested one by one.
    const QUAT& q = launch.mRotation;
    return IsFinite(launch.mPosition) && IsFinite(launch.mVelocity) && IsFinite(launch.mSpin) && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The id of the next queued projectile: none (-1), or a prop id (16 bits) of a user player or the
// shared owner.
bool IsNextLaunchIdValid(int32_t id) {
    // -1 has to be accepted before the range test, which refuses negative numbers.
    if (id == -1) return true;
    // Bits 13 to 15 hold the owner: 0x4005 shifted by 13 gives owner 2. The range test is needed
    // as well, because the mask drops higher bits and 0x10005 would otherwise pass as owner 0.
    return id >= 0 && id <= 0xffff && ((id >> 13) & 0x7) <= PROP_SHARED_OWNER;
}

// Here mProp is the weapon that fires, not the projectile. The launch values are gathered into one
// record and offered to the three kinds of launcher; a prop that none of them accepts is logged
// when the event is another machine's and asserted when it is our own.
void LaunchProjectileHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cLaunchProjectileBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    auto* launch = static_cast<cLaunchProjectileBroadcastEvent*>(event);
    cDynamicProp* prop = launch->mProp;
    if (!services || !prop) return;
    if (!HasFiniteLaunch(*launch) || !IsNextLaunchIdValid(launch->mNewPropRawInstanceId)) {
        dbLog("LaunchProjectile: prop %d launched with values that are not numbers or next id 0x%x; dropped\n",
              prop->GetInstanceId(), static_cast<uint32_t>(launch->mNewPropRawInstanceId));
        return;
    }
    // The definition or its name can be missing, and an empty text stands in for it because %s
    // must not be given a null pointer.
    if (!gFinal) {
        const char* definition = prop->mItemDef && prop->mItemDef->GetName() ? prop->mItemDef->GetName() : "";
        dbLog("Prop %s-%d is a %s(%s)\n", prop->GetName(), prop->GetInstanceId(), prop->GetName(), definition);
    }
    // Init comes first, so the fields not assigned below hold what it gives them and not leftover
    // memory.
    tProjectileInfo info;
    info.Init();
    info.mActor = launch->mActor;
    info.mPosition = launch->mPosition;
    info.mRotation = launch->mRotation;
    info.mVelocity = launch->mVelocity;
    info.mSpin = launch->mSpin;
    const int32_t rawId = launch->mNewPropRawInstanceId;
    // The || stops at the first launcher that answers true, so one event launches once even if the
    // prop would suit more than one of them.
    if (services->LaunchFromGun(prop, rawId, info) || services->LaunchFromLauncher(prop, rawId, info) ||
        services->LaunchFromVehicleWeapon(prop, rawId, info))
        return;
    // Another machine's event naming a prop that launches nothing is its fault, not ours: it must not
    // stop this one, so it is logged and dropped; our own still asserts.
    if (event->GetHeaderUser() != owner->GetLocalUserPlayer()) {
        dbLog("LaunchProjectile: prop %d from player %d is not a launcher; ignored\n", prop->GetInstanceId(),
              static_cast<int32_t>(event->GetHeaderUser()));
        return;
    }
    dbAssert(false && "prop is not a launcher");
}

// Creates the requested prop and then applies the request's extras in a fixed order: op code,
// hiding, render class and, last, the throw. A refused id or a failed creation ends it before any
// of them.
void PropCreationRequestHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropCreationRequestBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    auto* request = static_cast<cPropCreationRequestBroadcastEvent*>(event);
    // A peer's request may name only its own or the shared owner in the id it chose.
    const int32_t sender =
        owner && request->GetHeaderUser() != owner->GetLocalUserPlayer() ? request->GetHeaderUser() : -1;
    // Asked before CreateItem, so a refused id creates nothing. The sender is -1 for this
    // machine's own request, and the sending user's number for a peer's.
    if (!cEnvironmentManager::IsCreationOwnerAllowed(request->mParams.mInstanceId, sender)) {
        dbLog("PropCreationRequest: user %d may not create instance id 0x%x\n", sender,
              static_cast<uint32_t>(request->mParams.mInstanceId));
        return;
    }
    cDynamicProp* prop = services->CreateItem(owner, *request);
    if (!prop) return;
    // The op code counts only when its flag says it was sent, and only 1 to 3 are run. With 0 or 4
    // the prop stays as it was created, without a log line.
    if ((request->mParams.mFlags & cPropCreationRequestBroadcastEvent::FLAG_OP_CODE) && request->mOpCode >= 1 &&
        request->mOpCode <= 3)
        services->RunPropOpCode(prop, request->mOpCode);
    // mHidden holds three separate switches: the first hides the prop, the second fixes its render
    // class and keeps it in sync, the third throws it at once.
    if (request->mHidden[0]) SetPropHidden(prop, true);
    if (request->mHidden[1]) {
        SetFlag(prop, FLAG_FIXED_RENDER | tPropFlags::FLAG_KEPT_IN_SYNC);
        services->SetActorFixedRenderClass(prop);
    }
    // The third switch works only on a thrown object; with another extension it is ignored. The
    // thrower is recorded before the throw starts.
    if (services->GetExtension(prop) == ePropExtension::THROWN_OBJECT && request->mHidden[2]) {
        services->SetThrower(prop, request->mActor);
        services->ThrowPropFromActor(request->mActor, prop, -1.0f);
    }
}

// ---- Effects ----

// The effect's axes from its direction: the direction, then d x r and d x (d x r), where r is up
// unless the direction is up or down itself.
MATRIX44 ImpactAxesImpl(const COORD3& direction, const COORD3& position) {
    // Works on a copy, so the caller's direction keeps its length.
    COORD3 d = direction;
    d.Normalize();
    COORD3 r(0.0f, 1.0f, 0.0f);
    // The cross product of parallel vectors is zero and has no direction to normalise, so a
    // vertical d needs another r. With d = (0, 1, 0) and r = (1, 0, 0), s is (0, 0, -1) and t is
    // (-1, 0, 0).
    if ((d.x == 0.0f && d.z == 0.0f && (d.y == 1.0f || d.y == -1.0f))) r = COORD3(1.0f, 0.0f, 0.0f);
    COORD3 s = Cross(d, r);
    s.Normalize();
    // d and s are perpendicular and of length 1, so t already has length 1 but for rounding, which
    // the last Normalize removes.
    COORD3 t = Cross(d, s);
    t.Normalize();
    return MATRIX44::FromAxes(d, s, t, position);
}

// An effect id of the packed word: 0 and anything past the table mean none.
int32_t EffectId(uint64_t packed, int32_t shift) {
    // Nine bits are taken from the given shift: a stored 370 is returned as it is, a stored 371
    // becomes 0.
    const int32_t id = static_cast<int32_t>((packed >> shift) & 0x1FF);
    return id <= NUM_EFFECT_IDS ? id : 0;
}

// Plays up to three effects named by one packed word: at the point of impact, on the body hit, and
// on the prop. Each has its own switch in the configuration and its own tests, so skipping one
// does not stop the others. The body's and the prop's effects share one impact sound.
void PlayHighLevelEffectsHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPlayHighLevelEffectsBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    if (!ai) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const auto* effects = static_cast<const cPlayHighLevelEffectsBroadcastEvent*>(event);
    const tPlayHighLevelEffectsWord word = UnpackHighLevelEffects(effects->mPackedDataU64);

    cGameActor* actor = nullptr;
    // Players come first in the index and NPCs follow: with four players, index 6 is NPC 2.
    // UnpackHighLevelEffects lets through only indices inside these two groups.
    if (word.mActorIndex >= 0)
        actor = word.mActorIndex < MAX_EVENT_PLAYERS
                    ? static_cast<cGameActor*>(owner->GetPlayer(word.mActorIndex))
                    : static_cast<cGameActor*>(owner->GetNPC(word.mActorIndex - MAX_EVENT_PLAYERS));
    cZombieInfo* zombie = word.mZombieIndex >= 0 ? ResolveZombieIndex13(owner, word.mZombieIndex) : nullptr;
    cEnvironmentManager* environment = ai->GetEnvironmentManager();
    cDynamicProp* prop = environment ? environment->GetDynamicPropByInstanceId(effects->mPropIndex) : nullptr;
    // The id is handed on as received, even when this machine found no prop for it.
    const int32_t propId = effects->mPropIndex;

    const COORD3& impact = effects->mImpactPosition;
    // An impact at exactly (0, 0, 0) is taken as no position given, and the impact effect is left
    // out.
    const bool atOrigin = impact.x == 0.0f && impact.y == 0.0f && impact.z == 0.0f;
    if (word.mImpactEffect != 0 && !atOrigin && !gConfig.disable_blood_on_impact) {
        const int32_t handle =
            services.SpawnEffect(*ai, word.mImpactEffect, word.mActorIndex, word.mSoundKind, impact, propId);
        // A negative handle means that no effect was started, so there is nothing to orient.
        if (handle >= 0) services.SetEffectTransform(*ai, handle, impact, ImpactAxes(effects->mDirection, impact));
    }

    // Set only once the body's effect has really started, so the prop's effect further down plays
    // the sound when the body's did not.
    bool soundPlayed = false;
    if (word.mBodyEffect != 0 && word.mBodyLocator >= 0 && !gConfig.disable_blood_follow_victim && (zombie || actor)) {
        int32_t handle = -1;
        COORD3 soundPosition;
        // When the word names both, the zombie carries the body effect and the actor's index is
        // only passed along.
        if (zombie) {
            handle = services.SpawnEffectOnZombie(*ai, word.mBodyEffect, word.mActorIndex, zombie, word.mBodyLocator,
                                                  propId);
            soundPosition = zombie->GetPosition();
        } else {
            handle =
                services.SpawnTimedOnActor(*ai, word.mBodyEffect, word.mActorIndex, actor, word.mBodyLocator, propId);
            soundPosition = services.GetActorPosition(actor);
        }
        if (handle >= 0) {
            services.PlayImpactSound(word.mSoundKind, soundPosition, services.GetActorAudioRole(actor));
            soundPlayed = true;
        }
    }

    if (prop && word.mPropEffect != 0 && !gConfig.disable_blood_follow_weapon) {
        tPropCollidedSnapshot snapshot;
        // Without the snapshot bit the event's snapshot is not read, and the effect gets a default
        // one.
        if (word.mHasSnapshot) snapshot = effects->mSnapshot;
        const bool started = services.StartPropEffect(*ai, word.mPropEffect, word.mActorIndex, prop, word.mPropLocator,
                                                      effects->mPropEffectSubLocator, snapshot);
        // Needs a transform because the sound is placed at the prop's position.
        if (started && !soundPlayed && prop->mTransform)
            services.PlayImpactSound(word.mSoundKind, prop->mTransform->mPosition, services.GetActorAudioRole(actor));
    }
}

void DynamicPropTakeDamageHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDynamicPropTakeDamageBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    auto* damage = static_cast<cDynamicPropTakeDamageBroadcastEvent*>(event);
    cDynamicProp* prop = damage->mProp;
    if (!services || !prop) return;
    // The render layer goes to the sender only in a connected game, and only for a prop that
    // already has a render owner.
    if (IsNetworkGameConnected() && services->HasRenderOwner(prop))
        services->SetRenderLayerBits(prop, event->GetHeaderUser(), RENDER_LAYER, true);
    // A damage of NaN or infinity would spread into whatever is calculated from it, so it is
    // dropped here.
    if (!std::isfinite(damage->mDamage)) return;
    // A null contact point says that the event gave no valid one.
    services->ApplyDamage(prop, damage->mDamage, damage->mContactPointValid ? &damage->mContactPoint : nullptr);
}

void StaticPropDestroyedHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cStaticPropDestroyedBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    if (!ai) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const auto* destroyed = static_cast<const cStaticPropDestroyedBroadcastEvent*>(event);
    const tStaticPropId id = UnpackStaticPropId(destroyed->mPropId);
    // Every index comes from the peer: each is checked against what this machine has loaded.
    if (id.mZone < 0 || !services.IsZoneLoaded(id.mZone)) return;
    // Asked only once the zone is known to be loaded. The upper bound is enough, because
    // UnpackStaticPropId masks the index to 16 bits and it cannot be negative.
    if (id.mIndex >= services.GetZoneStaticPropCount(id.mZone)) return;
    cProp* prop = services.GetZoneStaticProp(id.mZone, id.mIndex);
    if (!prop) return;
    const int32_t collision = destroyed->mColMeshIndex;
    const int32_t render = destroyed->mRenderMeshIndex;
    // -1 is a permitted mesh index in both fields. With three collision meshes, -1 to 2 pass and 3
    // is refused.
    if (collision < -1 || collision >= services.GetCollisionMeshCount(prop) || render < -1 ||
        render >= services.GetRenderMeshCount(prop))
        return;
    ai->OnStaticPropDestroyed(reinterpret_cast<tAIWord>(prop), collision, render);
}

// ---- Doors ----

// Whether the event comes from the machine that controls the actor: the sender's own player acts.
bool SentByActorsMachine(cScene* owner, const cBroadcastEvent& event, cHandlerServices& services,
                         const cGameActor* actor) {
    // True when sender and actor are both local (true != false) or both remote (false != true). In
    // the two mixed cases one machine would be acting for an actor that another controls, and the
    // answer is false.
    const bool fromHere = event.GetHeaderUser() == owner->GetLocalUserPlayer();
    return fromHere != services.IsRemote(actor);
}

// mNextDoorState works as a command: 0, 2, 5, 6 and 8 use or open the door and animate the actor,
// 9 and 10 move it by a width, 11 and 12 act for the actor alone. Of the first group, 0 is taken
// from whichever machine sent it and the rest only from the session host. Other values do nothing.
void DoorInteractionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDoorInteractionBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* interaction = static_cast<const cDoorInteractionBroadcastEvent*>(event);
    cDynamicProp* door = interaction->mProp;
    cGameActor* actor = interaction->mActor;
    if (!ai || !door || !actor) return;
    cHandlerServices& services = ai->GetHandlerServices();
    if (services.GetExtension(door) != ePropExtension::DOOR) return;
    const int32_t state = interaction->mNextDoorState;
    switch (state) {
        case 0:
        case 2:
        case 5:
        case 6:
        case 8: {
            // Doors move only as the host decides.
            if (state != 0 && event->GetHeaderUser() != GetSessionHostUser()) return;
            ai->OnDoorUsed(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(door));
            if (state == 0) {
                services.DoorUse(door, actor, 1);
            } else if (state == 2) {
                services.DoorChangeState(door, actor, 0, 1, 0);
            } else {
                // Commands 5, 6 and 8 share this path. The door's cooperative state is switched
                // off before it is opened.
                services.DoorSetCooperative(door, false);
                services.DoorOpen(door, actor, 0, 0, 1, 0);
            }
            const COORD3 exit = services.GetDoorExitPosition(door);
            // The exit position is read as a direction. With x first and z second, the heading is
            // 0 along +z and about 1.571 along +x.
            const float heading = std::atan2(exit.x, exit.z);
            const COORD3 use = services.GetDoorUsePosition(door);
            const COORD3 here = services.GetActorPosition(actor);
            if (services.DoorSideQuery(door, actor)) {
                // The animation's door event plays the sound.
                const bool atUse = state == 2 || services.DoorHasUsePositionFlag(door);
                // The animation plays at the door's use position for command 2 or for a door with
                // the use position flag; otherwise it plays where the actor stands. The break then
                // skips the door events below.
                services.SetAnimRequest(actor, DOOR_ANIMATION, door, atUse ? use : here, heading, DOOR_PARAMETER_SIDE);
                break;
            }
            // An animation-free door asks nothing of the actor but still goes on to the sounds
            // below.
            if (!services.DoorIsAnimationFree(door)) {
                if (state == 2) {
                    services.SetAnimRequest(actor, DOOR_ANIMATION, door, use, heading, DOOR_PARAMETER);
                    // Only command 2 also moves the actor to the use position at once; the other
                    // commands animate it from where it is.
                    services.SetPositionAndHeading(actor, use, heading);
                } else {
                    services.SetAnimRequest(actor, DOOR_ANIMATION, door, here, heading, DOOR_PARAMETER);
                }
            }
            // A locked door plays neither of the two events.
            if (!services.DoorIsLocked(door)) {
                services.PlayDoorEvent(door, false);
                services.PlayDoorEvent(door, true);
            }
            break;
        }
        case 9:
        case 10: {
            // The width comes with the event and is checked before the door is moved, so a NaN or
            // an infinity changes nothing.
            if (!std::isfinite(interaction->mWidth)) return;
            if (state == 9)
                services.DoorOpenByWidth(door, actor, interaction->mWidth);
            else
                services.DoorCloseByWidth(door, actor, interaction->mWidth);
            services.NotifyAVDoorUsed(door, actor);
            if (cTelemetryManager* telemetry = ai->GetTelemetryManager()) {
                // The report gives the direction and the door's definition, and adds "noanim" when
                // DoorCanPass answers false for this actor.
                telemetry->ReportEventIfEnabled(TELEMETRY_KIND_EVENT, state == 9 ? "dooropen" : "doorclose",
                                                services.GetDoorDefinitionName(door),
                                                services.DoorCanPass(door, actor) ? "" : "noanim", "", "");
            }
            break;
        }
        case 11:
        case 12:
            // A player teleports or unlocks for itself only.
            if (!SentByActorsMachine(owner, *event, services, actor)) return;
            // The command number goes along, since 11 and 12 are told apart only inside
            // DoorOperation.
            services.DoorOperation(door, actor, state);
            break;
        default: break;
    }
}

// ---- Trigger volumes ----

void TriggerVolumeCreationHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTriggerVolumeCreationBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    if (!services) return;
    const auto* creation = static_cast<const cTriggerVolumeCreationBroadcastEvent*>(event);
    tTriggerVolumeSetup setup = MakeTriggerVolumeSetup(*creation);
    if (creation->mMissionAction) {
        // The two hashes are calculated when the first such event arrives and kept for later ones.
        static const uint32_t onTrigger = HashName("cMissionOnTrigger");
        static const uint32_t onTriggerCuboid = HashName("cMissionOnTriggerCuboid");
        const uint32_t kind = services->GetMissionObjectClassHash(creation->mMissionAction);
        // The mission action is attached only when its class is one of the two trigger classes. An
        // action of another class still gets its volume, but without a mission object.
        if (kind == onTrigger || kind == onTriggerCuboid) setup.mMissionObject = creation->mMissionAction;
    }
    // The call stands outside the assertion, so the volume is made whether or not dbAssert
    // evaluates its argument.
    const bool made = services->CreateTriggerVolume(setup);
    dbAssert(made && "trigger_volume && \"out of memory, cannot create a trigger volume\"");
}

void TriggerVolumeEnteredHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTriggerVolumeEnteredBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    if (!ai) return;
    cHandlerServices& services = ai->GetHandlerServices();
    const auto* entered = static_cast<const cTriggerVolumeEnteredBroadcastEvent*>(event);
    cTriggerVolumeProp* volume = entered->mTriggerVolume;
    cGameActor* actor = entered->mActor;
    // For this kind of volume the event's actor is replaced by this machine's own player, so each
    // machine that gets the event reports its own player as the one who entered.
    if (volume && services.GetTriggerVolumeItemKind(volume) == TRIGGER_VOLUME_KIND_LOCAL_PLAYER)
        actor = owner->GetPlayer(owner->GetLocalUserPlayer());
    // Tested after the replacement, because the event may carry no actor and the local player may
    // be missing too.
    if (volume && actor)
        ai->OnTriggerVolumeEntered(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(volume));
}

void TriggerVolumeActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTriggerVolumeActionBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* action = static_cast<const cTriggerVolumeActionBroadcastEvent*>(event);
    // Only action 0 is carried out. The actor is not required here and is passed on even when it
    // is null.
    if (!services || action->mAction != 0 || !action->mTriggerVolume) return;
    services->RunTriggerVolumeAction(action->mTriggerVolume, action->mActor, action->mDefaultTriggerAction);
}

// ---- Small prop handlers ----

void SwapPropStateHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSwapPropStateBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* swap = static_cast<const cSwapPropStateBroadcastEvent*>(event);
    if (!services || !swap->mProp) return;
    // State 0 swaps whatever prop is named, while state 1 detaches a part only from a prop of
    // extension kind 1. Other combinations are ignored without a log line.
    if (swap->mState == 0)
        services->SwapPropState(swap->mProp);
    else if (swap->mState == 1 && services->GetExtensionKind(swap->mProp) == 1)
        services->DetachLinkedPart(swap->mProp);
}

void UpdatePropAttachmentDataHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cUpdatePropAttachmentDataBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* update = static_cast<const cUpdatePropAttachmentDataBroadcastEvent*>(event);
    cDynamicProp* prop = update->mProp;
    cGameActor* actor = update->mActor;
    if (!ai || !prop || !actor) return;
    // The bone and the offsets come from a peer: a bone outside the skeleton's slots or a value that is
    // not a number would move every prop of the definition off the hand. It is refused before the
    // release, so a refused update leaves the prop as it was.
    const COORD3& offset = update->mPos;
    const QUAT& rotation = update->mRot;
    const bool finite = std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z) &&
                        std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                        std::isfinite(rotation.w);
    if (update->mBone < 0 || update->mBone >= NUM_BONE_SLOTS || !finite) {
        dbLog("UpdatePropAttachmentData: bone %d or an offset of %s refused\n", update->mBone, prop->GetName());
        return;
    }
    // The order matters: the actor lets go of the prop, the new bone and offsets are written, and
    // only then is the taking reported, so whoever handles the taking finds the new attachment in
    // place.
    ai->NotifyPropReleased(actor, prop, 0);
    ai->GetHandlerServices().SetAttachment(prop, update->mBone, update->mPos, update->mRot);
    if (actor->IsPlayer())
        ai->OnPlayerTookObject(actor, prop);
    else
        ai->OnActorTookObject(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(prop));
}

// Serves the events that carry just a prop and ask for one service on it. The type and the
// service's member function are template arguments, so each use is an ordinary function that fits
// the handler table.
template <int32_t TYPE, void (cHandlerServices::*OPERATION)(cDynamicProp*)>
void PropOperationHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, TYPE)) return;
    cHandlerServices* services = Services(owner);
    cDynamicProp* prop = static_cast<cDynamicPropBroadcastEvent*>(event)->mProp;
    if (services && prop) (services->*OPERATION)(prop);
}

void PropActionHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropActionBroadcastEvent::TYPE)) return;
    cAIManager* ai = AI(owner);
    const auto* action = static_cast<const cPropActionBroadcastEvent*>(event);
    cDynamicProp* prop = action->mProp;
    if (!ai || !prop) return;
    cHandlerServices& services = ai->GetHandlerServices();
    switch (action->mAction) {
        case 0: {
            // A portable value other than 0 is the address of the zombie that has the prop. The
            // manager hears that the prop left it before the prop is discarded below.
            if (const tAIWord value = services.GetPortableValue(prop))
                ai->OnPropLeftZombie(prop, reinterpret_cast<cZombieInfo*>(value));
            // Used up: the environment throws it away, out of its holder's hands.
            if (cEnvironmentManager* environment = ai->GetEnvironmentManager())
                environment->DiscardHeldProp(action->mActor, prop);
            break;
        }
        case 1: services.Activate(prop, 1, owner, 1); break;
        // Actions 4 and 5 are a pair: one restarts the timer with key 1, the other clears it.
        case 4: services.RestartKeyedTimer(prop, 1); break;
        case 5: services.ClearKeyedTimer(prop, 1); break;
        // Actions 6 and 7 are opposites: showing the prop restarts the timer with key 4, hiding it
        // clears that timer.
        case 6:
            SetPropHidden(prop, false);
            services.RestartKeyedTimer(prop, 4);
            break;
        case 7:
            SetPropHidden(prop, true);
            services.ClearKeyedTimer(prop, 4);
            break;
        case 8:
            // A dead prop's removal: every machine destroys its copy, at the frame's trim.
            if (cEnvironmentManager* environment = ai->GetEnvironmentManager()) environment->DestroyPropByPointer(prop);
            break;
        default: break;
    }
}

void PropBreakageHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropBreakageBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* breakage = static_cast<const cPropBreakageBroadcastEvent*>(event);
    if (!services || !breakage->mProp) return;
    const int32_t count = breakage->mNumPiecesAvailable;
    // A count equal to NUM_PIECES is still valid, since it means that each piece the event has
    // room for is available.
    if (count < 0 || count > cPropBreakageBroadcastEvent::NUM_PIECES) return;
    // The seed comes with the event, so machines that receive it draw the same random numbers for
    // the break. It has to be set directly before BreakPortableProp, because a draw in between
    // would shift the sequence.
    SeedRand(0, static_cast<uint32_t>(breakage->mRandomizerSeed));
    // The break is announced only when the prop really broke.
    if (services->BreakPortableProp(*breakage)) services->NotifyAVPropBroke(breakage->mProp);
}

// The event carries one prop; a count beyond it names nothing more.
void DelayedActivationActivateHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDelayedActivationActivateBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* activate = static_cast<const cDelayedActivationActivateBroadcastEvent*>(event);
    // A count below 1 names no prop to activate, even if the pointer is set.
    if (!services || !activate->mProp || activate->mNumElements < 1) return;
    services->ActivateDelayed(activate->mProp);
}

void PropEngagmentHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropEngagmentBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* engagement = static_cast<const cPropEngagmentBroadcastEvent*>(event);
    if (!services || !engagement->mProp || !engagement->mActor) return;
    // Action 0 is the only one carried out; the others end here silently.
    if (engagement->mAction == 0) services->EngageActor(engagement->mProp, engagement->mActor);
}

void SetPropAudioADSRStatusHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cSetPropAudioADSRStatusBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* status = static_cast<const cSetPropAudioADSRStatusBroadcastEvent*>(event);
    if (services && status->mProp) services->SetPropAudioADSR(status->mProp, status->mCommandEnum, status->mFlag);
}

void PropSyncCheckHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cPropSyncCheckBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* check = static_cast<const cPropSyncCheckBroadcastEvent*>(event);
    // Only checks 0 to 2 are passed on, with the whole event, so the service can tell them apart.
    if (services && check->mAction >= 0 && check->mAction <= 2) services->PropSyncCheck(*check);
}

// The peer's result of the automated players' prop comparison: this machine's automated player takes
// it only while its own handshake waits for one. Our own check never comes back to us.
void AutoVardoPropSyncCheckHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    // The scene is tested together with the type because the next line asks it for the local
    // player.
    if (!IsFor(envelope, event, cAutoVardoPropSyncCheckBroadcastEvent::TYPE) || !owner) return;
    if (event->GetHeaderUser() == owner->GetLocalUserPlayer()) return;
    HandAutoVardoPropSyncCheck(owner, static_cast<const cAutoVardoPropSyncCheckBroadcastEvent*>(event)->mSyncSuccesful);
}

void TimedEffectEventHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cTimedEffectBroadcastEvent::TYPE)) return;
    cHandlerServices* services = Services(owner);
    const auto* effect = static_cast<const cTimedEffectBroadcastEvent*>(event);
    if (!services || !effect->mZombie) return;
    // The values come from a peer: a zombie out of play, or a time, rate or level that is not a
    // finite, positive number (one that would never end), is dropped here.
    auto usable = [](float value) { return std::isfinite(value) && value > 0.0f; };
    // The values travel as half floats and are widened before the test, so a half that holds
    // infinity or NaN is caught too.
    const float duration = HalfToFloat(effect->mEffectDuration);
    if (!effect->mZombie->IsInUse() || !usable(duration)) {
        dbLog("TimedEffectEvent: dropped for zombie %d (duration %f)\n", effect->mZombie->GetZombieIndex(),
              static_cast<double>(duration));
        return;
    }
    // 0 means fire and EFFECT_FREEZE means freezing; a type other than these is dropped without a
    // log line.
    if (effect->mEffectType == 0) {
        services->SetOnFire(effect->mZombie, duration, effect->mItemDefinition, effect->mActor);
    } else if (effect->mEffectType == cTimedEffectBroadcastEvent::EFFECT_FREEZE) {
        const float rate = HalfToFloat(effect->mFreezeRate);
        const float level = HalfToFloat(effect->mFrozenLevel);
        // Rate and level matter only for freezing, so fire is never refused because of them. A
        // rate or level of 0 fails as well, because usable asks for more than 0.
        if (!usable(rate) || !usable(level)) {
            dbLog("TimedEffectEvent: freeze dropped for zombie %d (rate %f, level %f)\n",
                  effect->mZombie->GetZombieIndex(), static_cast<double>(rate), static_cast<double>(level));
            return;
        }
        services->Freeze(effect->mZombie, duration, rate, level);
    }
}

}  // namespace

// Makes the calculation in the unnamed namespace callable from other files.
MATRIX44 ImpactAxes(const COORD3& direction, const COORD3& position) { return ImpactAxesImpl(direction, position); }

// From bit 0 up, the word holds the zombie (13 bits), prop locator (6), body locator (6), actor
// slot (4), sound kind (4), three effect ids (9 each), actor kind (2) and the snapshot bit.
// PackHighLevelEffects writes the same layout, so a change to one must be made in both.
tPlayHighLevelEffectsWord UnpackHighLevelEffects(uint64_t packed) {
    tPlayHighLevelEffectsWord word;
    // Stored one higher than the index, so that 0 can mean none: a stored 0 gives -1 and a stored
    // 1 gives zombie 0. The prop locator on the next line has no such shift.
    word.mZombieIndex = static_cast<int32_t>(packed & 0x1FFF) - 1;
    word.mPropLocator = static_cast<int32_t>((packed >> 13) & 0x3F);
    word.mBodyLocator = static_cast<int32_t>((packed >> 19) & 0x3F) - 1;
    const int32_t slot = static_cast<int32_t>((packed >> 25) & 0xF) - 1;
    word.mSoundKind = static_cast<int32_t>((packed >> 29) & 0xF) - 1;
    word.mImpactEffect = EffectId(packed, 33);
    word.mBodyEffect = EffectId(packed, 42);
    word.mPropEffect = EffectId(packed, 51);
    const int32_t kind = static_cast<int32_t>((packed >> 60) & 0x3);
    word.mHasSnapshot = (packed >> 62) & 1;
    // A slot outside its group names no actor.
    if (slot >= 0 && kind == 0 && slot < MAX_EVENT_PLAYERS) word.mActorIndex = slot;
    // A stored slot of 3 with kind 1 is slot 2 of the NPCs and, with four players, becomes actor
    // index 6. Kinds 2 and 3 leave the index at its initial value.
    if (slot >= 0 && kind == 1 && slot < MAX_EVENT_NPCS) word.mActorIndex = slot + MAX_EVENT_PLAYERS;
    return word;
}

uint64_t PackHighLevelEffects(const tPlayHighLevelEffectsWord& word) {
    // The mask keeps a value that is too large out of the neighbouring field: a locator of 64 with
    // mask 0x3F is stored as 0. Going through uint32_t first keeps a negative value from filling
    // the upper half of the word.
    const auto field = [](int32_t value, uint64_t mask, int32_t shift) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(value)) & mask) << shift;
    };
    uint64_t packed = field(word.mZombieIndex + 1, 0x1FFF, 0) | field(word.mPropLocator, 0x3F, 13) |
                      field(word.mBodyLocator + 1, 0x3F, 19) | field(word.mSoundKind + 1, 0xF, 29) |
                      field(word.mImpactEffect, 0x1FF, 33) | field(word.mBodyEffect, 0x1FF, 42) |
                      field(word.mPropEffect, 0x1FF, 51);
    // Players take slots 0 to 3 of kind 0, NPCs slots 0 to 9 of kind 1.
    if (word.mActorIndex >= 0 && word.mActorIndex < MAX_EVENT_PLAYERS)
        packed |= field(word.mActorIndex + 1, 0xF, 25);
    else if (word.mActorIndex >= MAX_EVENT_PLAYERS && word.mActorIndex < MAX_EVENT_PLAYERS + MAX_EVENT_NPCS)
        packed |= field(word.mActorIndex - MAX_EVENT_PLAYERS + 1, 0xF, 25) | (1ull << 60);
    // UnpackHighLevelEffects reads this flag at bit 62, so the constant has to be that bit.
    if (word.mHasSnapshot) packed |= cPlayHighLevelEffectsBroadcastEvent::BIT_SNAPSHOT;
    return packed;
}

// The low 16 bits are the index and the next five the zone: 0x30007 is prop 7 of zone 3. Both
// masks keep the results from being negative, even for a negative packed id.
tStaticPropId UnpackStaticPropId(int32_t packed) {
    tStaticPropId id;
    id.mIndex = packed & 0xFFFF;
    id.mZone = (packed >> 16) & 0x1F;
    return id;
}

// Translates the event's flag bits and fields into a setup. The zombie fields and the box fields
// are copied only under their own flag; otherwise the setup keeps its initial values for them.
tTriggerVolumeSetup MakeTriggerVolumeSetup(const cTriggerVolumeCreationBroadcastEvent& creation) {
    tTriggerVolumeSetup setup;
    const uint32_t flags = creation.mFlags;
    setup.mDisplayNameId = creation.mDisplayNameID;
    setup.mLocation = creation.mLocation;
    // The outer radius is never smaller than the inner one: a radius of 3 with an inner radius of
    // 5 gives 5 for both.
    setup.mOuterRadius = creation.mRadius > creation.mInnerRadius ? creation.mRadius : creation.mInnerRadius;
    setup.mInnerRadius = creation.mInnerRadius;
    setup.mFlags[0] = (flags & 0x1) != 0;
    setup.mFlags[1] = (flags & 0x2) != 0;
    // This bit is read the other way round from its neighbours: 0x4 set in the event makes the
    // entry false.
    setup.mFlags[2] = (flags & 0x4) == 0;
    setup.mFlags[3] = (flags & 0x8) != 0;
    setup.mName = creation.mName;
    setup.mNameHash = HashName(creation.mName);
    setup.mRequiredPropHash = creation.mRequiredPropHashToActivate;
    // The hash above is copied in any case; this bit tells whether a prop is required.
    setup.mRequiresProp = (flags & 0x10) != 0;
    if (flags & cTriggerVolumeCreationBroadcastEvent::FLAG_ZOMBIE) {
        setup.mKind = tTriggerVolumeSetup::KIND_ZOMBIE_SPAWN;
        setup.mZombiePoseHash = creation.mZombieAnimPoseHash;
        setup.mZombieSetName = creation.mZombieSetName;
        setup.mZombieRotation = creation.mZombieRotation;
    }
    if (flags & cTriggerVolumeCreationBroadcastEvent::FLAG_BOX) {
        setup.mIsBox = true;
        setup.mHeight = creation.mHeight;
        for (int32_t i = 0; i < 4; ++i) setup.mVertices[i] = creation.mVertex[i];
    }
    setup.mLastFlag = (flags & 0x40) != 0;
    return setup;
}

// Puts each handler into the slot of its event's type. If two events shared a type, the later
// assignment would replace the earlier one, and the replaced handler would no longer be reached
// through the table.
void RegisterPropHandlers(tHandlerTable table) {
    table[cPropThrownBroadcastEvent::TYPE] = PropThrownHandler;
    table[cPropDroppedOverShoulderBroadcastEvent::TYPE] = PropDroppedOverShoulderHandler;
    table[cCreateAndThrowPropBroadcastEvent::TYPE] = CreateAndThrowPropHandler;
    table[cCreateAndLaunchPropBroadcastEvent::TYPE] = CreateAndLaunchPropHandler;
    table[cLaunchProjectileBroadcastEvent::TYPE] = LaunchProjectileHandler;
    table[cPropCreationRequestBroadcastEvent::TYPE] = PropCreationRequestHandler;
    table[cPlayHighLevelEffectsBroadcastEvent::TYPE] = PlayHighLevelEffectsHandler;
    table[cDynamicPropTakeDamageBroadcastEvent::TYPE] = DynamicPropTakeDamageHandler;
    table[cStaticPropDestroyedBroadcastEvent::TYPE] = StaticPropDestroyedHandler;
    table[cDoorInteractionBroadcastEvent::TYPE] = DoorInteractionHandler;
    table[cTriggerVolumeCreationBroadcastEvent::TYPE] = TriggerVolumeCreationHandler;
    table[cTriggerVolumeEnteredBroadcastEvent::TYPE] = TriggerVolumeEnteredHandler;
    table[cTriggerVolumeActionBroadcastEvent::TYPE] = TriggerVolumeActionHandler;
    table[cSwapPropStateBroadcastEvent::TYPE] = SwapPropStateHandler;
    table[cUpdatePropAttachmentDataBroadcastEvent::TYPE] = UpdatePropAttachmentDataHandler;
    // The number appears twice, as the slot and as the template argument that IsFor tests. The two
    // must agree, or the handler would turn away the events its slot receives.
    table[8] = PropOperationHandler<8, &cHandlerServices::ClearGunReloadCounters>;
    table[15] = PropOperationHandler<15, &cHandlerServices::RequestVehicleFlip>;
    table[cPropActionBroadcastEvent::TYPE] = PropActionHandler;
    table[cPropBreakageBroadcastEvent::TYPE] = PropBreakageHandler;
    table[cDelayedActivationActivateBroadcastEvent::TYPE] = DelayedActivationActivateHandler;
    table[cPropEngagmentBroadcastEvent::TYPE] = PropEngagmentHandler;
    table[cSetPropAudioADSRStatusBroadcastEvent::TYPE] = SetPropAudioADSRStatusHandler;
    table[cPropSyncCheckBroadcastEvent::TYPE] = PropSyncCheckHandler;
    table[cAutoVardoPropSyncCheckBroadcastEvent::TYPE] = AutoVardoPropSyncCheckHandler;
    table[cTimedEffectBroadcastEvent::TYPE] = TimedEffectEventHandler;
}

}  // namespace broadcasthandlers
