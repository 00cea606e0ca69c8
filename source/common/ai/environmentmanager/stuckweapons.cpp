// A weapon in a zombie: whether it may stick and where, the attachment sent to every machine, the
// damage it keeps dealing there, and the links to the weapon's other props that a save or a peer carries.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t BONE_MASK = 0x3F;
// The fuse states an explosive arrow may still be armed in.
constexpr int32_t LAST_ARMABLE_STATE = cExplosive::FUSE_LIT_ELSEWHERE;
// The owner's bit of a flight that has not ended.
constexpr uint8_t IN_FLIGHT = 0x1;
// The stick modes of the item's stick information.
constexpr int32_t STICK_MODE_FRONT = 1;
constexpr int32_t STICK_MODE_SIDES = 2;
constexpr int32_t STICK_MODE_BOUNDS = 3;

bool IsBodyType22To26(const cZombieInfo& zombie) { return zombie.mBodyType >= 22 && zombie.mBodyType <= 26; }

bool IsNamed(const cDynamicProp& prop, const char* name) {
    return prop.mItemDef != nullptr && prop.mItemDefHash == HashName(name);
}

// The prop the zombie carries on that bone, other than the weapon itself; none when it carries nothing there.
cDynamicProp* FindAttachedObject(cDynamicProp& weapon, const cZombieInfo& zombie, int32_t bone) {
    const cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(weapon);
    if (registry == nullptr) return nullptr;
    for (int32_t n = 0; n < registry->GetCount(); ++n) {
        const cZombiePropRegistry::tEntry* entry = registry->GetEntry(n);
        cDynamicProp* prop = entry != nullptr ? entry->mProp.Get() : nullptr;
        if (prop == nullptr || prop == &weapon || entry->mZombie.Get() != &zombie) continue;
        cDynamicPropExtension* extension = prop->GetExtension();
        const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
        if (portable != nullptr && portable->GetAttachInfo().mAttachPoint == bone) return prop;
    }
    return nullptr;
}

}  // namespace

// ---- Sticking ----

bool cPlayerWeapon::CanStickInZombie(cZombieInfo* zombie, const cGameActor* attacker) {
    if (mWeaponItem == nullptr || zombie == nullptr || IsAttachedToZombie()) return IsNamed(*mOwnerProp, "Intestine");
    const cAttachedToZombieInfoItem& stick = mWeaponItem->GetAttachedToZombieInfo();
    if (IsBodyType22To26(*zombie)) {
        if (!stick.mStickableToEnemy) return false;
        if (IsNamed(*mOwnerProp, "Arrow_explosive")) {
            if (cExplosive* explosive = AsExplosive(); explosive != nullptr && explosive->GetFuseState() <= LAST_ARMABLE_STATE)
                explosive->Ignite(-1.0f);
        } else if (IsNamed(*mOwnerProp, "Arrow")) {
            mOwnerProp->mFlightBits &= static_cast<uint8_t>(~IN_FLIGHT);
        }
        return true;
    }
    if ((mOwnerProp->mFlightBits & IN_FLIGHT) != 0) return true;
    // Swung by the hand that holds it: only the ordinary kinds take it.
    if (attacker != nullptr && GetParentActor() == attacker) {
        const int32_t kind = static_cast<int32_t>(zombie->GetKind());
        return kind == 0 || kind == 3;
    }
    return false;
}

int32_t cPlayerWeapon::ComputeStickTransform(const cZombieInfo& zombie, const tStickContact& contact, QUAT& rotation,
                                             COORD3& position) const {
    rotation = QUAT();
    position = COORD3(0.0f, 0.0f, 0.0f);
    const cAttachedToZombieInfoItem& stick =
        mWeaponItem != nullptr ? mWeaponItem->GetAttachedToZombieInfo() : cAttachedToZombieInfoItem::Default();
    // 0: the weapon came from the zombie's front.
    const float u = WrapAngle(std::atan2(-contact.mDirection.x, -contact.mDirection.z) - zombie.GetHeading());
    switch (stick.mPositionToStickTo) {
        case STICK_MODE_FRONT:
            return 0;
        case STICK_MODE_SIDES:
            return u > -PI / 2.0f && u < PI / 2.0f ? 0 : 1;
        case STICK_MODE_BOUNDS:
            // Only the two bounds themselves refuse.
            return u == STICK_BOUND_MODE_3 || u == -STICK_BOUND_MODE_3 ? -1 : 0;
        default:
            break;
    }
    if (IsNamed(*mOwnerProp, "Pylon")) {
        const int32_t body = zombie.mBodyType;
        if (body == 0 || body == 1 || body == 3 || body == 4)
            position.x = 0.04f;
        else if (body == 14)
            position.x = 0.05f;
    }
    return 0;
}

bool cPlayerWeapon::TryStickInZombie(cZombieInfo* zombie, cGameActor* attacker, const tStickContact& contact) {
    if (!CanStickInZombie(zombie, attacker) || zombie == nullptr) return false;
    cGameObjectServices& services = GetGameObjectServices();
    // The contact's bone is outside input to the skeleton: one the zombie has not got takes nothing.
    int32_t bone = contact.mBone & BONE_MASK;
    if (bone >= services.GetZombieBoneCount(*zombie)) return false;
    QUAT rotation;
    COORD3 position;
    const int32_t side = ComputeStickTransform(*zombie, contact, rotation, position);
    if (side < 0) return false;
    const cAttachedToZombieInfoItem& stick =
        mWeaponItem != nullptr ? mWeaponItem->GetAttachedToZombieInfo() : cAttachedToZombieInfoItem::Default();
    if (stick.mOnlyStickToBone != STRUCK_BONE) bone = stick.mOnlyStickToBone;
    if (cDynamicProp* worn = FindAttachedObject(*mOwnerProp, *zombie, bone)) {
        const int32_t minigame = GetPlayerWeaponServices().GetRunningMinigame();
        if (minigame >= 0 && minigame != HAT_FREE_MINIGAME && !IsNamed(*mOwnerProp, "HatRemover")) return false;
        cDetachPropFromZombieBroadcastEvent detach(zombie, worn);
        services.Broadcast(*mOwnerProp, detach);
    }
    if (bone == HEAD_BONE && zombiequeries::IsLimbMissing(*zombie, 0)) return false;
    cAttachPropToZombieBroadcastEvent attach(attacker, zombie, mOwnerProp, bone, side, rotation, position, false);
    services.Broadcast(*mOwnerProp, attach);
    return true;
}

// ---- Bleeding ----

void cPlayerWeapon::BleedStuckZombie(cZombieInfo* zombie, float seconds) {
    if (zombie == nullptr || IsBodyType22To26(*zombie) || zombie->IsRemote() || mWeaponItem == nullptr) return;
    const cAttachedToZombieInfoItem& stick = mWeaponItem->GetAttachedToZombieInfo();
    if (stick.mDamagePerSecond == 0.0f || !(zombie->mHealth > 0.0f)) return;
    const float health = zombie->mHealth - stick.mDamagePerSecond * seconds;
    if (health > 0.0f) {
        zombie->SetHealth(health);
        return;
    }
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    const bool killEvent = stick.mShouldPopOffZombie;
    tHitInfo hit(nullptr, zombie, mOwnerProp->GetOwnerActor(), BLEED_KILL_DAMAGE, mOwnerProp, BLEED_HIT_TYPE,
                 BLEED_REACTION, BLEED_REACTION, 0, zero, zero, 1, zero, 1.0f, nullptr, false,
                 killEvent && !IsBodyType22To26(*zombie));
    cGameObjectServices& services = GetGameObjectServices();
    services.ProcessHit(*mOwnerProp, hit);
    if (!killEvent) return;
    cDetachPropFromZombieBroadcastEvent detach(zombie, mOwnerProp);
    services.Broadcast(*mOwnerProp, detach);
}

// ---- The linked props through a save or a peer ----

bool cPlayerWeapon::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cPortableProp::SerializeChildren(stream, cursor, argument)) return false;
    auto idOf = [](const cDynamicProp* prop) { return static_cast<uint32_t>(prop != nullptr ? prop->GetInstanceId() : -1); };
    uint32_t child = idOf(GetLinkedPropB());
    uint32_t partner = idOf(GetHeldProp());
    uint32_t parent = idOf(GetLinkedPropA());
    if (!SerializeU32(stream, cursor, child) || !SerializeU32(stream, cursor, partner) ||
        !SerializeU32(stream, cursor, parent))
        return false;
    if (!stream.IsReading()) return true;
    // An id naming this weapon itself or no prop of the scene links nothing.
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    auto resolve = [&](uint32_t word) -> cDynamicProp* {
        const int32_t id = static_cast<int32_t>(word);
        if (id == -1 || environment == nullptr) return nullptr;
        cProp* prop = environment->GetPropByInstanceId(id);
        cDynamicProp* dynamic = prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
        if (dynamic == mOwnerProp || dynamic == nullptr) {
            dbLog("cPlayerWeapon: linked prop id %d of %s names %s, not linked\n", id, mOwnerProp->GetName(),
                  dynamic == nullptr ? "no prop" : "the weapon itself");
            return nullptr;
        }
        return dynamic;
    };
    cDynamicProp* partnerProp = resolve(partner);
    cDynamicProp* childProp = resolve(child);
    SetLinkedPropA(resolve(parent));
    SetHeldProp(partnerProp);
    SetLinkedPropB(childProp);
    if (partnerProp != nullptr && partnerProp->mTransform != nullptr)
        partnerProp->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
    if (childProp != nullptr) {
        if (childProp->mTransform != nullptr) childProp->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
        cDynamicPropExtension* extension = childProp->GetExtension();
        if (cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr)
            weapon->SetHeldProp(partnerProp);
    }
    return true;
}

// ---- The peers' record ----

namespace {

const cPlayerWeapon* WeaponOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
}

}  // namespace

void cPlayerWeapon::FillNetworkInfo(tNetworkInfo& out) const {
    const cPlayerWeapon* parent = WeaponOf(GetLinkedPropA());
    if (parent != nullptr && parent->GetHeldProp() == mOwnerProp) return;
    // The parent's own part only: links a peer or a save set up may run in a circle.
    const cPlayerWeapon* reported = parent != nullptr && GetHeldProp() != nullptr ? parent : this;
    out.mActive = reported->IsActiveWeapon();
    reported->cPortableProp::FillNetworkInfo(out);
}

bool cPlayerWeapon::ApplyNetworkInfo(const tNetworkInfo& info) {
    if (info.mActive && !IsActiveWeapon()) Activate();
    return cPortableProp::ApplyNetworkInfo(info);
}
