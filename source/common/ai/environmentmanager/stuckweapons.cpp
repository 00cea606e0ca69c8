// A weapon in a zombie: whether it may stick and where, the attachment sent to every machine, the
// damage it keeps dealing there, and the links to the weapon's other props that a save or a peer carries.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Masking keeps the low six bits, so a bone read from a contact is 0 to 63 and never negative. For
// example -1 becomes 63, which the bone count check in TryStickInZombie then judges.
constexpr int32_t BONE_MASK = 0x3F;
// The fuse states an explosive arrow may still be armed in.
constexpr int32_t LAST_ARMABLE_STATE = cExplosive::FUSE_LIT_ELSEWHERE;
// The owner's bit of a flight that has not ended.
constexpr uint8_t IN_FLIGHT = 0x1;
// The stick modes of the item's stick information.
constexpr int32_t STICK_MODE_FRONT = 1;
constexpr int32_t STICK_MODE_SIDES = 2;
constexpr int32_t STICK_MODE_BOUNDS = 3;

// These body types take their own path: the item's flag alone decides whether a weapon stays in
// them, and a stuck weapon does not bleed them.
bool IsBodyType22To26(const cZombieInfo& zombie) { return zombie.mBodyType >= 22 && zombie.mBodyType <= 26; }

// Compares hashes, not text. A prop without an item definition matches no name.
bool IsNamed(const cDynamicProp& prop, const char* name) {
    return prop.mItemDef != nullptr && prop.mItemDefHash == HashName(name);
}

// The prop the zombie carries on that bone, other than the weapon itself; none when it carries nothing there.
cDynamicProp* FindAttachedObject(cDynamicProp& weapon, const cZombieInfo& zombie, int32_t bone) {
    // A linear search in registry order, so the first match wins when several props sit on the
    // same bone.
    const cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(weapon);
    if (registry == nullptr) return nullptr;
    for (int32_t n = 0; n < registry->GetCount(); ++n) {
        const cZombiePropRegistry::tEntry* entry = registry->GetEntry(n);
        cDynamicProp* prop = entry != nullptr ? entry->mProp.Get() : nullptr;
        // Entries whose prop is gone are skipped. Since a null entry also gives a null prop, the
        // test order keeps entry->mZombie from being read through a null entry.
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
    // The zombie's own flag keeps every weapon out of it.
    if (zombie != nullptr && zombie->IsFlag45Bit0()) return false;
    // With no item, no zombie or a weapon already stuck, only the prop named "Intestine" is
    // accepted. That answer can be true for a null zombie, which is why TryStickInZombie tests the
    // pointer again.
    if (mWeaponItem == nullptr || zombie == nullptr || IsAttachedToZombie()) return IsNamed(*mOwnerProp, "Intestine");
    const cAttachedToZombieInfoItem& stick = mWeaponItem->GetAttachedToZombieInfo();
    if (IsBodyType22To26(*zombie)) {
        if (!stick.mStickableToEnemy) return false;
        // Accepting has effects here: an explosive arrow whose fuse state is not past the armable
        // ones is ignited, and a plain arrow stops counting as in flight. Both happen before
        // TryStickInZombie has looked at the bone.
        if (IsNamed(*mOwnerProp, "Arrow_explosive")) {
            if (cExplosive* explosive = AsExplosive(); explosive != nullptr && explosive->GetFuseState() <= LAST_ARMABLE_STATE)
                explosive->Ignite(-1.0f);
        } else if (IsNamed(*mOwnerProp, "Arrow")) {
            mOwnerProp->mFlightBits &= static_cast<uint8_t>(~IN_FLIGHT);
        }
        return true;
    }
    // A weapon still flying sticks whatever the kind of zombie and whoever the attacker is.
    if ((mOwnerProp->mFlightBits & IN_FLIGHT) != 0) return true;
    // Swung by the hand that holds it: only the ordinary kinds take it.
    if (attacker != nullptr && GetParentActor() == attacker) {
        const int32_t kind = static_cast<int32_t>(zombie->GetKind());
        return kind == 0 || kind == 3;
    }
    return false;
}

// Area 1 takes every bone class, area 0 only the listed ones, and any other value none. Without an
// item the default stick information decides. ComputeStickTransform uses this to walk up the
// skeleton.
bool cPlayerWeapon::AcceptsBoneClass(int32_t boneClass) const {
    const cAttachedToZombieInfoItem& stick =
        mWeaponItem != nullptr ? mWeaponItem->GetAttachedToZombieInfo() : cAttachedToZombieInfoItem::Default();
    if (stick.mStickableArea == 1) return true;
    if (stick.mStickableArea != 0) return false;
    static constexpr int32_t MAIN_BONES[] = {2, 4, 5, 6, 7, 9, 10, 16, 17, 23, 26};
    return std::find(std::begin(MAIN_BONES), std::end(MAIN_BONES), boneClass) != std::end(MAIN_BONES);
}

namespace {

// The length test also fails for NaN, so a zero, infinite or NaN vector gives the fallback instead
// of a division by zero. For example (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
COORD3 UnitOr(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : fallback;
}

// How far either way of the contact the stick axis is looked along for its nearest point to the bone.
constexpr float STICK_AXIS_REACH = 10.0f;

}  // namespace

// Answers the side the weapon entered from, 0 or 1, or -1 to refuse. The bone is both input and
// output: only the arbitrary stick mode changes it. Rotation and position keep their starting
// values unless that mode or the pylon offsets set them.
int32_t cPlayerWeapon::ComputeStickTransform(const cZombieInfo& zombie, const tStickContact& contact, QUAT& rotation,
                                             COORD3& position, int32_t& bone) const {
    rotation = QUAT();
    position = COORD3(0.0f, 0.0f, 0.0f);
    const cAttachedToZombieInfoItem& stick =
        mWeaponItem != nullptr ? mWeaponItem->GetAttachedToZombieInfo() : cAttachedToZombieInfoItem::Default();
    // 0: the weapon came from the zombie's front.
    const float u = WrapAngle(std::atan2(-contact.mDirection.x, -contact.mDirection.z) - zombie.GetHeading());
    // The three fixed modes return before the arbitrary placement, so they leave the bone,
    // rotation and position untouched.
    switch (stick.mPositionToStickTo) {
        case STICK_MODE_FRONT:
            return 0;
        case STICK_MODE_SIDES:
            // With heading 0, a weapon travelling along (0, 0, -1) gives an angle of 0 and side 0.
            // One travelling along (0, 0, 1) gives half a turn and side 1. An angle of exactly a
            // quarter turn counts as side 1.
            return u > -PI / 2.0f && u < PI / 2.0f ? 0 : 1;
        case STICK_MODE_BOUNDS:
            // Only the two bounds themselves refuse.
            return u == STICK_BOUND_MODE_3 || u == -STICK_BOUND_MODE_3 ? -1 : 0;
        default:
            break;
    }
    if (stick.mStickArbitrarily) {
        cGameObjectServices& services = GetGameObjectServices();
        // The skeleton's bones number their classes; each parent is an earlier bone, so the walk ends.
        int32_t walked = bone;
        while (walked >= 0 && !AcceptsBoneClass(walked)) walked = services.GetZombieBoneParent(zombie, walked);
        // The walk ends below zero when neither the struck bone nor an ancestor is accepted.
        // PAST_ROOT_BONE then stands in for the bone in all that follows.
        bone = walked >= 0 ? walked : PAST_ROOT_BONE;
        // These two are aligned to their own z axis as they are posed in the world, and every
        // other weapon to the direction of the contact.
        const bool ownAxis = IsNamed(*mOwnerProp, "Lance") || IsNamed(*mOwnerProp, "Arrow");
        const COORD3 travel = ownAxis ? GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, 1.0f)) : contact.mDirection;
        const COORD3 axis = UnitOr(travel, COORD3(0.0f, 0.0f, 1.0f));
        // For a vertical axis the cross product is zero and the fallback z takes its place, which
        // is still perpendicular to the axis. For the axis (0, 0, 1) the side is (1, 0, 0) and the
        // third axis (0, 1, 0).
        const COORD3 side = UnitOr(Cross(axis, COORD3(0.0f, -1.0f, 0.0f)), COORD3(0.0f, 0.0f, 1.0f));
        const COORD3 third = Cross(axis, side);
        MATRIX44 boneWorld = MATRIX44::MakeTranslation(zombie.GetPosition());
        services.GetZombieBoneMatrix(zombie, bone, boneWorld);
        const int32_t parent = services.GetZombieBoneParent(zombie, bone);
        // A bone without a parent keeps this matrix, so the segment searched below then runs from
        // the bone to the zombie's position.
        MATRIX44 parentWorld = MATRIX44::MakeTranslation(zombie.GetPosition());
        if (parent >= 0) services.GetZombieBoneMatrix(zombie, parent, parentWorld);
        float s = 0.0f, t = 0.0f;
        const COORD3 from = contact.mPoint - axis * STICK_AXIS_REACH;
        const COORD3 to = contact.mPoint + axis * STICK_AXIS_REACH;
        // Only s is used afterwards: it places the weapon on its own line of travel, not on the
        // bone. The line is 20 units long with the contact at s = 0.5, so s = 0.55 moves the
        // weapon 1 unit past the contact.
        ClosestPointsOfSegments(from, to, boneWorld.GetTranslation(), parentWorld.GetTranslation(), s, t);
        const MATRIX44 frame = MATRIX44::FromAxes(side, third, axis, from + (to - from) * s);
        // The weapon rides on the walked bone: the frame is kept in that bone's own.
        MATRIX44 toBone = boneWorld;
        // Going through the inverse of the bone's matrix makes the result relative to the bone, so
        // the weapon follows the bone as the zombie moves.
        toBone.Invert();
        MATRIX44 local;
        MATRIX44::Multiply(toBone, frame, local);
        rotation = local.ToQuat().GetNormalized();
        position = local.GetTranslation();
        return 0;
    }
    // Reached only when no fixed mode returned and the item does not stick arbitrarily. The pylon
    // is shifted along x for the listed body types, and any other body keeps an offset of 0.
    if (IsNamed(*mOwnerProp, "Pylon")) {
        const int32_t body = zombie.mBodyType;
        if (body == 0 || body == 1 || body == 3 || body == 4)
            position.x = 0.04f;
        else if (body == 14)
            position.x = 0.05f;
    }
    return 0;
}

// Decides the whole attachment but does not link the props itself: it broadcasts the events. True
// means that the attach event was sent.
bool cPlayerWeapon::TryStickInZombie(cZombieInfo* zombie, cGameActor* attacker, const tStickContact& contact) {
    if (!CanStickInZombie(zombie, attacker) || zombie == nullptr) return false;
    cGameObjectServices& services = GetGameObjectServices();
    // The contact's bone is outside input to the skeleton: one the zombie has not got takes nothing.
    int32_t bone = contact.mBone & BONE_MASK;
    if (bone >= services.GetZombieBoneCount(*zombie)) return false;
    QUAT rotation;
    COORD3 position;
    // The bone goes in by reference and may come back as an ancestor of the struck one, so the
    // tests below must use the value after this call.
    const int32_t side = ComputeStickTransform(*zombie, contact, rotation, position, bone);
    if (side < 0) return false;
    const cAttachedToZombieInfoItem& stick =
        mWeaponItem != nullptr ? mWeaponItem->GetAttachedToZombieInfo() : cAttachedToZombieInfoItem::Default();
    // An item tied to one bone overrides both the struck bone and the one the walk ended on.
    if (stick.mOnlyStickToBone != STRUCK_BONE) bone = stick.mOnlyStickToBone;
    if (cDynamicProp* worn = FindAttachedObject(*mOwnerProp, *zombie, bone)) {
        const int32_t minigame = GetPlayerWeaponServices().GetRunningMinigame();
        // While a minigame other than HAT_FREE_MINIGAME runs, only the prop named "HatRemover" may
        // displace what the zombie wears there. A negative value passes, so outside a minigame any
        // weapon displaces it.
        if (minigame >= 0 && minigame != HAT_FREE_MINIGAME && !IsNamed(*mOwnerProp, "HatRemover")) return false;
        // The worn prop is sent off before the weapon is attached, so that the two do not share
        // the bone.
        cDetachPropFromZombieBroadcastEvent detach(zombie, worn);
        services.Broadcast(*mOwnerProp, detach);
    }
    // Nothing is attached to the head of a zombie that has lost it.
    if (bone == HEAD_BONE && zombiequeries::IsLimbMissing(*zombie, 0)) return false;
    cAttachPropToZombieBroadcastEvent attach(attacker, zombie, mOwnerProp, bone, side, rotation, position, false);
    services.Broadcast(*mOwnerProp, attach);
    return true;
}

// The entry for a prop that struck a zombie. It answers false, with nothing sent, for a prop that
// is not dynamic, has no extension or is no weapon.
bool cPlayerWeapon::TryStickStrikingProp(cProp* prop, cZombieInfo* zombie, cGameActor* attacker, const COORD3& point,
                                         const COORD3& direction, int32_t bone) {
    cDynamicProp* dynamic = prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
    cDynamicPropExtension* extension = dynamic != nullptr ? dynamic->GetExtension() : nullptr;
    cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    if (weapon == nullptr || zombie == nullptr) return false;
    // Only a weapon made to stay in zombies (its item carries stick information) is offered: any other
    // would stay in every ordinary zombie it is swung into.
    const cPlayerWeaponItem* item = weapon->GetWeaponItem();
    // The shared default is recognised by its address, so an item with its own stick information
    // passes even if the values are equal. A weapon without an item also passes here and is judged
    // by CanStickInZombie.
    if (item != nullptr && &item->GetAttachedToZombieInfo() == &cAttachedToZombieInfoItem::Default()) return false;
    tStickContact contact;
    contact.mPoint = point;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A zero or non-finite direction leaves the contact's default direction in place rather than
    // spreading NaN into the stick transform.
    if (length > 0.0f && std::isfinite(length))
        contact.mDirection = COORD3(direction.x / length, direction.y / length, direction.z / length);
    contact.mBone = bone;
    if (!weapon->TryStickInZombie(zombie, attacker, contact)) return false;
    // The bone logged is the struck one. The attachment may use another, after the walk or the
    // item's fixed bone.
    dbLog("[COMBAT] %s sticks in zombie %d at bone %d\n", dynamic->GetName(), zombie->GetZombieIndex(), bone & BONE_MASK);
    return true;
}

// ---- Bleeding ----

void cPlayerWeapon::BleedStuckZombie(cZombieInfo* zombie, float seconds) {
    // A remote zombie is left alone, so its health is not lowered on this machine.
    if (zombie == nullptr || IsBodyType22To26(*zombie) || zombie->IsRemote() || mWeaponItem == nullptr) return;
    const cAttachedToZombieInfoItem& stick = mWeaponItem->GetAttachedToZombieInfo();
    // Written as a negated comparison so that a NaN health stops here too, along with a zombie
    // that is already dead. Without this a dead zombie would be hit again on each call.
    if (stick.mDamagePerSecond == 0.0f || !(zombie->mHealth > 0.0f)) return;
    // At 5 damage per second a step of 0.1 s takes 0.5: health 10 becomes 9.5, while health 0.4
    // would fall to -0.1 and goes on to the kill below. Exactly 0 also kills.
    const float health = zombie->mHealth - stick.mDamagePerSecond * seconds;
    if (health > 0.0f) {
        zombie->SetHealth(health);
        return;
    }
    // The last step does not write the health. It sends a hit in the name of the weapon's owner,
    // so the death runs through the same processing as other hits.
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    const bool killEvent = stick.mShouldPopOffZombie;
    tHitInfo hit(nullptr, zombie, mOwnerProp->GetOwnerActor(), BLEED_KILL_DAMAGE, mOwnerProp, BLEED_HIT_TYPE,
                 BLEED_REACTION, BLEED_REACTION, 0, zero, zero, 1, zero, 1.0f, nullptr, false,
                 killEvent && !IsBodyType22To26(*zombie));
    cGameObjectServices& services = GetGameObjectServices();
    services.ProcessHit(*mOwnerProp, hit);
    // Without the pop-off setting the weapon stays in the dead zombie. With it, the detach follows
    // the hit, so the weapon is still attached while the hit is processed.
    if (!killEvent) return;
    cDetachPropFromZombieBroadcastEvent detach(zombie, mOwnerProp);
    services.Broadcast(*mOwnerProp, detach);
}

// ---- The linked props through a save or a peer ----

bool cPlayerWeapon::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cPortableProp::SerializeChildren(stream, cursor, argument)) return false;
    // No prop is written as -1, which is 0xFFFFFFFF in the unsigned word. The reader casts it back
    // and links nothing.
    auto idOf = [](const cDynamicProp* prop) { return static_cast<uint32_t>(prop != nullptr ? prop->GetInstanceId() : -1); };
    uint32_t child = idOf(GetLinkedPropB());
    uint32_t partner = idOf(GetHeldProp());
    uint32_t parent = idOf(GetLinkedPropA());
    // Child, partner, parent is the order in the stream for writing and reading alike. Changing
    // it, or moving the base class's part from the front, would make existing data link the wrong
    // props.
    if (!SerializeU32(stream, cursor, child) || !SerializeU32(stream, cursor, partner) ||
        !SerializeU32(stream, cursor, parent))
        return false;
    // When reading, the three words now hold the ids from the stream and replace the ones taken
    // from the current links.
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
    // Null results are set as well, so a link from before the read is dropped when the stream
    // names no usable prop.
    SetLinkedPropA(resolve(parent));
    SetHeldProp(partnerProp);
    SetLinkedPropB(childProp);
    if (partnerProp != nullptr && partnerProp->mTransform != nullptr)
        partnerProp->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
    if (childProp != nullptr) {
        if (childProp->mTransform != nullptr) childProp->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
        cDynamicPropExtension* extension = childProp->GetExtension();
        // The child is given the same partner as this weapon, as SpawnChild does for a new child.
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

// Fills the record of this weapon or, when it has both a parent and a held prop, that of its
// parent. A partner held by its parent leaves the record as it was passed in.
void cPlayerWeapon::FillNetworkInfo(tNetworkInfo& out) const {
    const cPlayerWeapon* parent = WeaponOf(GetLinkedPropA());
    if (parent != nullptr && parent->GetHeldProp() == mOwnerProp) return;
    // The parent's own part only: links a peer or a save set up may run in a circle.
    const bool viaParent = parent != nullptr && GetHeldProp() != nullptr;
    const cPlayerWeapon* reported = viaParent ? parent : this;
    // The part in flight is this one: the parent carries its flight for the record.
    if (viaParent) {
        cDynamicProp* parentProp = GetLinkedPropA();
        // Only the flight bit is copied and the parent's other bits stay: parent bits 0x5 with
        // this weapon not in flight become 0x4. The method is const, yet it writes to the parent
        // prop.
        parentProp->mFlightBits = static_cast<uint8_t>((parentProp->mFlightBits & ~IN_FLIGHT) |
                                                       (mOwnerProp->mFlightBits & IN_FLIGHT));
    }
    out.mActive = reported->IsActiveWeapon();
    out.mInFlight = (reported->mOwnerProp->mFlightBits & IN_FLIGHT) != 0;
    // The qualified call runs the base version on the reported weapon. A virtual call would enter
    // this override again and climb further up the links.
    reported->cPortableProp::FillNetworkInfo(out);
}

bool cPlayerWeapon::ApplyNetworkInfo(const tNetworkInfo& info) {
    // The child is the part that flies for a weapon that is no one's part.
    if (cDynamicProp* child = GetLinkedPropB(); child != nullptr && GetLinkedPropA() == nullptr)
        child->mFlightBits =
            static_cast<uint8_t>((child->mFlightBits & ~IN_FLIGHT) | (info.mInFlight ? IN_FLIGHT : 0));
    // Activates only on a change, so records that repeat the active state do not start it again.
    if (info.mActive && !IsActiveWeapon()) Activate();
    return cPortableProp::ApplyNetworkInfo(info);
}

// ---- The linked props ----

namespace {

// A prop of the name at the holder's place; null for an empty name or a spawn that fails.
cDynamicProp* SpawnLinkedProp(const char* name, const cDynamicProp& holder) {
    cEnvironmentManager* environment = holder.GetEnvironment();
    if (name == nullptr || name[0] == '\0' || environment == nullptr || holder.mTransform == nullptr) return nullptr;
    tPropSpawnRequest request;
    request.Set(name, holder.mTransform->mPosition, 0, 0);
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    cDynamicProp* prop = id != -1 ? environment->GetDynamicPropByInstanceId(id) : nullptr;
    if (prop == nullptr) dbLog("cPlayerWeapon: linked prop %s of %s could not be spawned\n", name, holder.GetName());
    // A prop without a transform is treated as a failed spawn, which lets the callers use
    // mTransform without a test.
    return prop != nullptr && prop->mTransform != nullptr ? prop : nullptr;
}

// The counterpart of WeaponOf for callers that change the weapon's links. Null for no prop, no
// extension or an extension that is not a weapon.
cPlayerWeapon* MutableWeaponOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
}

}  // namespace

// The child appears at the partner's place if there is a partner, otherwise at this weapon's. It
// also takes over the partner known at this moment, so a partner has to be set before this call
// for the child to share it.
void cPlayerWeapon::SpawnChild() {
    const cSecondaryPropInfoItem* info = mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->GetFirstLinkedProp() : nullptr;
    if (info == nullptr) return;
    cDynamicProp* partner = GetHeldProp();
    cDynamicProp* child = SpawnLinkedProp(info->mSecondaryPropAssetName.GetText(), partner != nullptr ? *partner : *mOwnerProp);
    if (child == nullptr || child == mOwnerProp) return;
    SetLinkedPropB(child);
    child->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
    if (cPlayerWeapon* weapon = MutableWeaponOf(child)) {
        weapon->SetHeldProp(partner);
        weapon->SetLinkedPropA(mOwnerProp);
    }
}

// A partner that is no weapon gets a one-way link and keeps its highlight flag. A weapon also gets
// the link back to this one through SetPartner.
void cPlayerWeapon::SpawnPartner() {
    const cOverridePrimaryPropInfoItem* info =
        mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->GetSecondLinkedProp() : nullptr;
    if (info == nullptr) return;
    cDynamicProp* partner = SpawnLinkedProp(info->mPrimaryPropAssetName.GetText(), *mOwnerProp);
    if (partner == nullptr || partner == mOwnerProp) return;
    if (MutableWeaponOf(partner) == nullptr) {
        SetHeldProp(partner);
        return;
    }
    partner->mTransform->mFlag &= ~tPropFlags::FLAG_HIGHLIGHTED;
    SetPartner(partner);
}

// Null is allowed and just empties the held link. The link back from a former partner is not
// touched here; ClearPartner takes that down.
void cPlayerWeapon::SetPartner(cDynamicProp* partner) {
    // A weapon is never its own partner: the links would report it through itself.
    if (partner == mOwnerProp) return;
    SetHeldProp(partner);
    if (cPlayerWeapon* weapon = MutableWeaponOf(partner)) weapon->SetLinkedPropA(mOwnerProp);
}

// The partner's link back is cleared only if it still names this weapon, so one that has since
// been linked to another parent keeps it. This must come before the held link is dropped, since
// that link is how the partner is found.
void cPlayerWeapon::ClearPartner() {
    cPlayerWeapon* weapon = MutableWeaponOf(GetHeldProp());
    if (weapon != nullptr && weapon->GetLinkedPropA() == mOwnerProp) weapon->SetLinkedPropA(nullptr);
    SetHeldProp(nullptr);
}

// Puts the partner into the actor's hands and stamps it with the scene's elapsed time, or 0
// without a scene. The held link stays, so TakePartnerFromActor can find the same prop later.
void cPlayerWeapon::GivePartnerToActor(cGameActor* actor) {
    cDynamicProp* partner = GetHeldProp();
    if (partner == nullptr || actor == nullptr) return;
    GetPlayerWeaponServices().AttachItemToActor(*actor, *partner);
    partner->mResetTime = partner->mScene != nullptr ? partner->mScene->GetElapsedSeconds() : 0.0f;
    // The partner's weapon leaves its active state as it goes into the hands.
    if (cPlayerWeapon* weapon = MutableWeaponOf(partner)) weapon->Deactivate();
    if (partner->mTransform != nullptr) partner->mTransform->mFlag &= ~FLAG_PARTNER_KEPT;
}

// Both ends are released, the prop's carrier and then the actor's side. The held link remains, so
// the partner can be given again.
void cPlayerWeapon::TakePartnerFromActor(cGameActor* actor) {
    cDynamicProp* partner = GetHeldProp();
    if (partner == nullptr || actor == nullptr) return;
    partner->ReleaseFromCarrier(actor);
    GetPlayerWeaponServices().DetachFromActor(*actor, *partner);
}
