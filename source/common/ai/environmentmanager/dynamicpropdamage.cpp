// Dynamic prop damage: the damage event a prop asks for and every machine applies, destruction with
// its money drop, the countdown of consumables and the switch to damaged or alternate textures.
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Used whenever no other services object is installed, so GetPropDamageServices has something to
// return from the start.
cPropDamageServices gDefaultServices;
cPropDamageServices* gServices = nullptr;

constexpr uint8_t STATE_TEXTURE_QUEUED = 0x8;
constexpr uint8_t SPAWN_TEXTURE_PENDING = 0x1;
constexpr uint8_t SPAWN_NO_DAMAGE = 0x2;
constexpr uint32_t FLAG_BROKEN = 0x40;
// The low ten bits of mReaction hold the money, 0 to 1023. ScaleDamage reads a divisor from the
// sixteen bits above them, so a write to either part must leave the other alone.
constexpr uint32_t MONEY_BITS = 0x3FF;
// A bit of the flags passed to ApplyDamage. CanTakeDamage uses it to choose which item classes
// refuse the hit.
constexpr uint32_t FLAGS_FIREARM_SHOT = 0x1;
constexpr int32_t TEXTURE_LOAD_KIND = 2;
constexpr uint32_t TEXTURE_LOAD_FLAGS = 4;

// Null for a missing item as well as for one that is not a physics item, so callers need a single
// check.
const cPhysicsItem* PhysicsItem(const cBaseItem* item) { return item != nullptr ? item->As<cPhysicsItem>() : nullptr; }

// The player index of the actor carrying the prop's game object, -1 without one.
int32_t CarryingPlayerIndex(const cDynamicProp& prop) {
    const cDynamicPropExtension* extension = prop.GetExtension();
    const cGameActor* actor = extension != nullptr ? extension->GetParentActor() : nullptr;
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : -1;
}

// Null when the prop has no scene or the scene has no AI manager. Callers then send nothing.
cBroadcastManager* Broadcasts(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// Any missing link on the way to the battle counts as not running, which leaves vehicle damage
// unscaled in ApplyDamage.
bool IsVehicleBattleRunning(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(VEHICLE_DAMAGE_BATTLE) : nullptr;
    return battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING;
}

// With withSpray the event also carries the current mUses, so the caller must bring that value up
// to date first. Without a broadcast manager the action is dropped silently.
void SendPropAction(cDynamicProp& prop, bool withSpray, int32_t line) {
    cBroadcastManager* broadcasts = Broadcasts(prop);
    if (broadcasts == nullptr) return;
    cPropActionBroadcastEvent event;
    if (withSpray)
        event.SetKind3(&prop, prop.mUses);
    else
        event.mProp = &prop;
    broadcasts->Broadcast(event, DAMAGE_EVENT_SOURCE, line);
}

}  // namespace

// Passing null brings the default services back. Only the pointer is stored, so the object must
// outlive its use here.
void SetPropDamageServices(cPropDamageServices* services) { gServices = services; }
cPropDamageServices& GetPropDamageServices() { return gServices != nullptr ? *gServices : gDefaultServices; }

// Packs the low seven bits of the channel into bits 21 to 27 and the low sixteen bits of the index
// into bits 0 to 15, then adds the base bits. Channel 3 with index 5 gives 0x600005 before the
// base. Values outside those ranges are cut off and share an id with a smaller one.
uint32_t MakeAlternateTextureRequestId(int32_t channel, int32_t index) {
    const uint32_t channelBits = (static_cast<uint32_t>(channel) << 21) & 0x0FFFFFFFu;
    return channelBits | (static_cast<uint32_t>(index) & 0xFFFFu) | ALTERNATE_TEXTURE_REQUEST_BASE;
}

// ---- Damage ----

bool cDynamicProp::ApplyDamage(float amount, const COORD3* hitPoint, uint32_t flags) {
    if (!CanTakeDamage(flags)) return false;
    // NaN, infinity and negative amounts all become 0 here, so the scaling below works on a finite
    // number and the event passes the check in OnDamageEvent.
    float damage = std::isfinite(amount) && amount > 0.0f ? amount : 0.0f;
    damage = ScaleDamage(damage);
    if (mExtension != nullptr && mExtension->AsVehicle() != nullptr)
        damage *= IsVehicleBattleRunning(*this) ? VEHICLE_BATTLE_DAMAGE_SCALE : 1.0f;

    cBroadcastManager* broadcasts = Broadcasts(*this);
    if (broadcasts == nullptr) return false;
    cDynamicPropTakeDamageBroadcastEvent event;
    // A missing hit point is sent as the origin, with the last argument false to tell it from a
    // real hit at the origin.
    event.Set(this, damage, hitPoint != nullptr ? *hitPoint : COORD3(0.0f, 0.0f, 0.0f), hitPoint != nullptr);
    // The caller's flags decide only whether the damage is taken: the event does not carry them.
    broadcasts->Broadcast(event, DAMAGE_EVENT_SOURCE, DAMAGE_EVENT_LINE);
    return true;
}

// Reduces damage only for a prop whose parent actor is a player. Every other case, including a
// missing item definition, returns the amount unchanged.
float cDynamicProp::ScaleDamage(float amount) const {
    const cDynamicPropExtension* extension = mExtension;
    const cGameActor* actor = extension != nullptr ? extension->GetParentActor() : nullptr;
    if (actor == nullptr || !actor->IsPlayer() || mItemDef == nullptr) return amount;
    if (mItemDef->IsA("cPlayerWeaponItem")) {
        // A divisor of 0 would divide by zero and a negative one heal: only 1 and more divide.
        const int16_t divisor = static_cast<int16_t>((mReaction >> 10) & 0xFFFFu);
        return divisor >= 1 ? amount / static_cast<float>(divisor) : amount;
    }
    // Stays -1 for items that are no vehicle, which then keep the full amount. The bike classes
    // are tested first, so an item matching both branches uses the bike buff.
    int32_t buff = -1;
    if (mItemDef->IsA("cBikeItem") || mItemDef->IsA("cWheelchairBikeItem"))
        buff = BUFF_DURABILITY_BIKE;
    else if (mItemDef->IsA("cVehicleItem"))
        buff = BUFF_DURABILITY_4_WHEEL_VEHICLE;
    if (buff < 0 || mScene == nullptr) return amount;
    const cPlayerAttributes* attributes = mScene->GetPlayerAttributes(actor->mIndex);
    if (attributes == nullptr || attributes->GetLevel(buff) <= 0) return amount;
    const float scale = attributes->GetScaledAttribute(buff);
    // A scaled attribute of 1.5 turns 30 damage into 20. The test keeps zero, negative and NaN
    // scales out of the division.
    return scale > 0.0f ? amount / scale : amount;
}

// Collects the refusals in one place and changes nothing. ApplyDamage asks it before scaling or
// sending; OnDamageEvent does not ask again, so an event that arrives is applied whatever these
// conditions say by then.
bool cDynamicProp::CanTakeDamage(uint32_t flags) const {
    if (mItemDef == nullptr || (mStateBits & STATE_NO_DAMAGE) != 0 || (mSpawnBits & SPAWN_NO_DAMAGE) != 0) return false;
    cDynamicPropExtension* extension = mExtension;
    if (extension != nullptr && (extension->mStateFlags & cDynamicPropExtension::STATE_ATTACHED) != 0) return false;
    const cPhysicsItem* physics = PhysicsItem(mItemDef);
    if ((physics != nullptr && physics->mUnlimitedDurability) || mThrowKind != 0) return false;
    cPropDamageServices& services = GetPropDamageServices();
    if (extension != nullptr && extension->AsExplosive() != nullptr && services.IsExplosiveLit(*this)) return false;
    // A prop already at zero takes no more requests, so ApplyDamage cannot start its destruction
    // again. SwitchToDamagedTexture refills the durability and thereby opens the prop to damage
    // again.
    if (mDurability <= 0.0f) return false;
    if ((mStateBits & STATE_RECENTLY_HIT) != 0) return false;
    const bool vehicle = extension != nullptr && extension->AsVehicle() != nullptr;
    if (vehicle && GetDynamicPropServices().IsMinigameRunning()) return false;
    if (vehicle && services.GetPlayerVehicleProp(mScene) == this) return false;
    if (extension != nullptr && extension->AsRollable() != nullptr && mTransform != nullptr &&
        (mTransform->mFlag & FLAG_DAMAGED_STATE) != 0)
        return false;
    // The flag swaps the refusing classes: without it firearm items refuse the hit, with it the
    // launcher and spray items do.
    if ((flags & FLAGS_FIREARM_SHOT) == 0) {
        if (mItemDef->IsA("cFirearmItem")) return false;
    } else if (mItemDef->IsA("cProjectileLauncherItem") || mItemDef->IsA("cClusterLauncherItem") ||
               mItemDef->IsA("cSprayItem")) {
        return false;
    }
    if (gConfig.infinite_prop_durability) return false;
    if (vehicle && gVehicleProtectionOn && services.HasDriver(*this)) return false;
    return !mItemDef->IsA("cKnowledgeItem");
}

void cDynamicProp::OnDamageEvent(float amount, const COORD3* source) {
    // The amount is a peer's word: a negative one would heal and one that is not finite poison it.
    if (!std::isfinite(amount) || amount < 0.0f) {
        dbLog("OnDamageEvent: damage %f to %s refused\n", static_cast<double>(amount), GetName());
        return;
    }
    const float old = mDurability;
    // Clamped at zero: 15 damage on a durability of 10 leaves 0, not -5, and the extension below
    // is told 10 and 0.
    mDurability = std::max(old - amount, 0.0f);
    if (source != nullptr && mExtension != nullptr) mExtension->OnImpact(*source, old, mDurability);
    if (mDurability > 0.0f) return;
    // Set before Destroy, and regardless of whether this machine goes on to destroy the prop.
    if (mExtension != nullptr && mExtension->AsVehicle() != nullptr && mTransform != nullptr)
        mTransform->mFlag |= FLAG_DAMAGED_STATE;
    // The result is not used: the effect and the prestige notice below also run where Destroy
    // returns false because another machine owns the prop.
    Destroy();
    cPropDamageServices& services = GetPropDamageServices();
    services.PlayDestructionEffect(*this, CarryingPlayerIndex(*this));
    services.NotifyPrestigeOfDestroyedProp(*this);
}

// Returns false only when a prop with a connected mesh is not this machine's to destroy. Otherwise
// the prop either expires through its extension or pays out its money.
bool cDynamicProp::Destroy() {
    const bool keep = IsSlotMachineItem(mItemDef) || IsSlotMachineHugeItem(mItemDef);
    // Children and parent are told before the ownership check, so they hear of it on machines that
    // go no further.
    if (mExtension != nullptr) {
        mExtension->NotifyChildren();
        if (cDynamicProp* parent = mExtension->mParentLink.mParent.GetProp())
            GetPropDamageServices().OnChildPropDestroyed(*parent, *this);
    }
    // Slot machine items and props without a connected mesh skip the ownership check altogether.
    if (GetConnectedMesh() != nullptr && !keep) {
        // Only the owner destroys; its events bring the outcome to the others. The shared owner's
        // props are the host's to destroy, or no machine would.
        if (mControl == nullptr) return false;
        const int32_t owner = static_cast<int32_t>(*mControl & CONTROL_OWNER_BITS);
        const bool owned = owner == CONTROL_NOBODY_PLAYER ? IsHostOrOffline()
                                                          : mScene != nullptr && owner == mScene->GetLocalUserPlayer();
        if (!owned) return false;
    }
    // An extension takes over the ending of the prop, so the money below is paid only for props
    // without one.
    if (mExtension != nullptr) {
        mExtension->Expire();
        return true;
    }
    const int32_t money = static_cast<int32_t>(mReaction & MONEY_BITS);
    if (money == 0) return true;
    GetDynamicPropServices().PlayMoneyReaction(*this, money);
    // Clearing the money keeps a second Destroy from paying again. The mask leaves the divisor
    // bits above it as they were.
    mReaction &= ~MONEY_BITS;
    return true;
}

// ---- Contact ----

bool cDynamicProp::OnContact(cDynamicProp* other, const void*) {
    // Homing ends on every contact, even one with no other prop or one too weak to wake this prop,
    // so this comes before the checks.
    mHomingState = 0;
    mHomingTarget.Clear();
    mHomingZombie.Clear();
    if (other == nullptr || mTransform == nullptr) return false;
    if (!other->IsDynamic() || (mTransform->mFlag2 & FLAG2_WAKES_ON_MOMENTUM) == 0) return false;
    // Without a physics body the other prop carries no momentum.
    const cPhysicsObject* body = other->GetPhysicsObject();
    if (body == nullptr) return false;
    const float mass = body->GetMass();
    const COORD3 velocity = other->GetLinearVelocity();
    const float x = mass * velocity.x;
    const float z = mass * velocity.z;
    // Compares squares to avoid a root and ignores vertical speed. Mass 10 at x 3 and z 4 gives
    // 900 + 1600 = 2500, a momentum of 50. The negated form also turns a NaN away.
    if (!(x * x + z * z > WAKE_MOMENTUM * WAKE_MOMENTUM)) return false;
    WakeSleepingProp();
    return true;
}

void cDynamicProp::WakeSleepingProp() {
    if (mExtension != nullptr) mExtension->NotifyChildren();
    // Freezing and unfreezing gives every body back the motion type it was saved with.
    FreezeAll(mScene);
    UnfreezeAll(mScene);
    // With the flag gone, later contacts stop at the check in OnContact and do not freeze and
    // unfreeze the scene again.
    if (mTransform != nullptr) mTransform->mFlag2 &= ~FLAG2_WAKES_ON_MOMENTUM;
}

// Wakes the prop without the momentum test of OnContact, and does nothing once it is awake.
void cDynamicProp::WakeFromRest() {
    if (mTransform != nullptr && (mTransform->mFlag2 & FLAG2_WAKES_ON_MOMENTUM) != 0) WakeSleepingProp();
}

bool cDynamicProp::SendPortableCommand(int32_t command, int32_t value, int32_t pieceCount) {
    constexpr uint32_t LOADED = FLAG2_READY | 0x10u;
    // Compared with the whole mask because both bits must be set; one alone is not enough.
    if (mTransform == nullptr || (mTransform->mFlag2 & LOADED) != LOADED || mExtension == nullptr) return false;
    cPortableProp* portable = mExtension->AsPortableProp();
    return portable != nullptr && portable->Break(command, value, pieceCount);
}

// ---- Textures ----

bool cDynamicProp::SwitchToDamagedTexture() {
    const cPhysicsItem* physics = PhysicsItem(mItemDef);
    const cAlternateTextureInfoItem* info = physics != nullptr ? physics->GetAlternateTextureInfo() : nullptr;
    if (info == nullptr) return false;
    cPropDamageServices& services = GetPropDamageServices();
    const int32_t current = services.GetStreamedDefinitionIndex(*this);
    // The table has an entry per texture variant; any other index names none.
    if (current < 0 || current >= cAlternateTextureInfoItem::NUM_TEXTURES) {
        dbLog("SwitchToDamagedTexture: %s has no texture variant %d\n", GetName(), current);
        return false;
    }
    // An entry of 0 or less means that this variant has no damaged counterpart.
    const int32_t damaged = info->mDamagedVariant[current];
    if (damaged <= 0) return false;
    // The result is not checked: durability, flag and sound follow even when the index is only
    // stored for a prop that is not ready yet.
    LoadAlternateTexture(damaged);
    const cPhysicsItem* damagedItem = physics->GetDamagedVariant();
    mDurability = damagedItem != nullptr ? damagedItem->mDurability : physics->mDurability;
    if (IsActive() && mTransform != nullptr) mTransform->mFlag |= FLAG_DAMAGED_STATE;
    const char* audio = GetAudioName(mItemDef);
    char eventName[TEXTURE_NAME_SIZE];
    // An audio name of Lamp gives the event LampDamage and the bank Lamp, or Lamp_p with a
    // secondary bank. Longer names are cut to the buffer.
    std::snprintf(eventName, sizeof(eventName), "%sDamage", audio);
    char bank[TEXTURE_NAME_SIZE];
    std::snprintf(bank, sizeof(bank), services.HasSecondaryBank(*this) ? "%s_p" : "%s", audio);
    services.PlayDamageSound(*this, eventName, bank);
    return true;
}

bool cDynamicProp::OnBreakEvent() {
    // Only a prop with a linked id of 0 marks itself and its linked prop as broken; the texture
    // switch below happens either way.
    if (mLinkedId == 0) {
        if (mTransform != nullptr) mTransform->mFlag |= FLAG_BROKEN;
        if (cDynamicProp* linked = GetLinked(); linked != nullptr && linked->mTransform != nullptr)
            linked->mTransform->mFlag |= FLAG_BROKEN;
    }
    // The slot machines keep the extensions' break hook, which never applies: every broken prop takes
    // its damaged texture.
    return SwitchToDamagedTexture();
}

bool cDynamicProp::MapsAlternateTexture(int32_t index) const {
    if (index < MIN_ALTERNATE_TEXTURE_INDEX || index > MAX_ALTERNATE_TEXTURE_INDEX) return false;
    // Zero and negative indices need no name of their own, since LoadAlternateTexture uses the
    // item's asset filename for them.
    if (index <= 0) return true;
    const cPhysicsItem* physics = PhysicsItem(mItemDef);
    const char* name = physics != nullptr ? physics->GetAlternateTextureName(index) : nullptr;
    return name != nullptr && name[0] != 0;
}

bool cDynamicProp::LoadAlternateTexture(int32_t index) {
    // A pending index lives in five signed bits: any other would load a different texture later.
    if (index < MIN_ALTERNATE_TEXTURE_INDEX || index > MAX_ALTERNATE_TEXTURE_INDEX) {
        dbLog("LoadAlternateTexture: index %d of %s refused\n", index, GetName());
        return false;
    }
    // One request at a time: while a texture is queued, further ones are refused and not
    // remembered.
    if ((mStateBits & STATE_TEXTURE_QUEUED) != 0) return false;
    if (!IsReady()) {
        mSpawnBits |= SPAWN_TEXTURE_PENDING;
        // Replaces just the low five bits. Index -3 is stored as 0x1D, which reads back as -3 when
        // its top bit is taken as the sign.
        mTextureBits = (mTextureBits & ~0x1Fu) | (static_cast<uint32_t>(index) & 0x1Fu);
        return false;
    }
    const cPhysicsItem* physics = PhysicsItem(mItemDef);
    if (physics == nullptr) return false;
    const char* texture = index > 0 ? physics->GetAlternateTextureName(index) : physics->mAssetFilename.GetText();
    char name[TEXTURE_NAME_SIZE];
    // The name comes from a definition file: it stays a relative path inside the data folder.
    if (!FormatItemPath(name, TEXTURE_NAME_SIZE, "%s.tex", texture)) {
        dbLog("LoadAlternateTexture: texture %d of %s has no usable name\n", index, GetName());
        return false;
    }
    cPropDamageServices& services = GetPropDamageServices();
    // Comes after the name check, so an unusable name leaves the definition where it was, and
    // before the request id, which reads the moved mPropDefIndex.
    if (!services.MoveStreamedDefinition(*this, index)) return false;
    // The finished texture set finds the prop by the definition it streams under now, not by the
    // variant: the request carries the moved definition's index.
    const uint32_t request = MakeAlternateTextureRequestId(services.GetLevelChannel(), mPropDefIndex);
    if (!services.QueueTextureLoad(request, name, TEXTURE_LOAD_KIND, TEXTURE_LOAD_KIND, TEXTURE_LOAD_FLAGS)) {
        dbLog("LoadAlternateTexture: no creation slot for %s\n", name);
        return false;
    }
    // Set only once the load is accepted, so a refused request does not block the next attempt.
    mStateBits |= STATE_TEXTURE_QUEUED;
    return true;
}

// ---- Consumables ----

void cDynamicProp::UpdateUses() {
    if (mItemDef == nullptr || !mItemDef->IsA("cSprayItem")) return;
    cPropDamageServices& services = GetPropDamageServices();
    const bool using_ = services.IsEffectRunning(*this, EFFECT_TRIGGER_USE);
    if (cGameActor* actor = GetParentAsActor()) {
        if (!using_ || services.IsActorBusy(*actor)) return;
        if (services.IsAnimationEventActive(*actor, USE_ANIMATION_EVENT)) {
            mUses -= USES_PER_FRAME;
            if (mUses <= 0.0f && !gUnlimitedUsesCheatOn) {
                // Set to 0 before sending because the event carries mUses; a receiver would
                // otherwise see the negative remainder. The event goes out ahead of Destroy, while
                // the prop still stands.
                mUses = 0.0f;
                SendPropAction(*this, true, USES_SPENT_LINE);
                Destroy();
            }
        } else if (actor->mControlState != 2) {
            SendPropAction(*this, true, USES_STOPPED_LINE);
        }
        return;
    }
    if (services.HasPortableHolder(*this)) return;
    if (using_) SendPropAction(*this, false, USES_UNHELD_LINE);
}

bool cDynamicProp::TriggerEventReaction() {
    static constexpr float EVENT_REACTION_DAMAGE = 0.5f;
    // An extension decides alone, and its answer is final. Other props take a small hit through
    // ApplyDamage, with all its refusals and scaling; flags of 0 mean that firearm items refuse
    // it.
    if (mExtension != nullptr) return mExtension->TriggerEventReaction();
    return ApplyDamage(EVENT_REACTION_DAMAGE, nullptr, 0);
}
