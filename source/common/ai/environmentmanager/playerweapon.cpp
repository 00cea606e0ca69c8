// The weapon base: activation, the props that travel with a weapon, pick-up, release and hiding,
// break pieces, the animation bank, and the bounce of a free projectile off the actors it meets.
#include "source/common/ai/environmentmanager/playerweapon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/weaponmanager/heldweaponprops.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiepropregistry.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The default services and the pointer to them are set up together, so the pointer has a valid
// target before SetPlayerWeaponServices is first called.
cPlayerWeaponServices gDefaultWeaponServices;
cPlayerWeaponServices* gWeaponServices = &gDefaultWeaponServices;

// The constructor clears the first bit and sets the second in the owner's dynamic transform
// record.
constexpr uint32_t FLAG3_INITIAL_BIT = 0x4;
constexpr uint32_t FLAG3_WEAPON = 0x8;
// The model animation keys: (3, 1) runs an active weapon, (1, 0) is paused while it is held.
constexpr uint32_t ACTIVE_KEY = 3;
// Activate plays and Deactivate pauses this key pair, so the two must keep using the same values
// or a stopped weapon would go on animating.
constexpr uint32_t ACTIVE_SECOND_KEY = 1;
constexpr uint32_t HELD_KEY = 1;
// OnModelReady and OnPickedUp pause the held pair, and OnReleased resumes it.
constexpr uint32_t HELD_SECOND_KEY = 0;
constexpr int32_t FOUNTAIN_EFFECT_CODE = 8;

// The item kind of a name the table must hold: a name missing from it fails the build.
constexpr int32_t Kind(const char* name) { return FindItemKind(HashName(name)); }

// The weapons that take paint, in the order they are tested.
constexpr const char* PAINT_ITEM_NAMES[] = {"TwoByFour",
                                            "AcousticGuitar",
                                            "Auger",
                                            "BaseballBat",
                                            "BassGuitar",
                                            "Battery",
                                            "BattleAxe",
                                            "BingoBall",
                                            "BowieKnife",
                                            "Broadsword",
                                            "BullSkull",
                                            "CashRegister",
                                            "CementSaw",
                                            "Bust_Centurion",
                                            "Chainsaw",
                                            "ChefKnife",
                                            "CookingPot",
                                            "Despoiler",
                                            "Combo_BucketDrill",
                                            "Driller",
                                            "DrinkCart",
                                            "Dumbbell",
                                            "ElectricGuitar",
                                            "FireAxe",
                                            "GarbageCan_1",
                                            "GarbageCan_2",
                                            "GarbageCan_3",
                                            "GarbageCan_4",
                                            "GiantPinkChainsaw",
                                            "DoridOvoravu",
                                            "HeliBlade",
                                            "Combo_PropaneTankNails",
                                            "KatanaSword",
                                            "PaintCan",
                                            "KnifeGloves",
                                            "lknifeglove",
                                            "rknifeglove",
                                            "Vase",
                                            "WrenchLarge",
                                            "Lawnmower",
                                            "LeadPipe",
                                            "LeafRake",
                                            "Machete",
                                            "Mailbox",
                                            "BobsToy",
                                            "MeatCleaver",
                                            "MiningPick",
                                            "NewspaperBox",
                                            "Paddle",
                                            "Combo_Oarsaw",
                                            "Pallet",
                                            "ParaBlower",
                                            "PitchFork",
                                            "PitchForkShotgun",
                                            "PlasticBin",
                                            "PoleWeapon",
                                            "PortableLawnMower",
                                            "PowerBloodletter",
                                            "CementSaw_combo",
                                            "RouletteWheel",
                                            "SawBlade",
                                            "SledgeHammer",
                                            "SpeakerWeapon",
                                            "Spear",
                                            "SpikedBat",
                                            "SpikedSwordAndShield",
                                            "SpikedSword",
                                            "SpikedShield",
                                            "SquareSign",
                                            "SuperSlicer",
                                            "Swordfish",
                                            "MMAGloves_spiked",
                                            "ArcBall",
                                            "Tomahawk",
                                            "UtilityCart",
                                            "WheelChair",
                                            "Bench",
                                            "ZombieThrower"};
// A name here lets the weapon bounce off actors: SweepForActors returns early for an item outside
// this list.
constexpr const char* PROJECTILE_ITEM_NAMES[] = {"Arrow",
                                                 "Arrow_explosive",
                                                 "Baseball",
                                                 "BazookaRocket",
                                                 "Bazooka_Bike_Rocket",
                                                 "FireSpitter_ball",
                                                 "FlamingTennisBall",
                                                 "TennisBall",
                                                 "PlateLauncherPlate"};
// IsSpecialGroupItem walks this list, and it answers false while the weapon is active, whatever
// its item.
constexpr const char* SPECIAL_GROUP_ITEM_NAMES[] = {
    "PortableLawnMower", "Chainsaw",         "LeafBlower",  "PlateLauncher",     "Combo_Oarsaw",
    "CementSaw",         "PowerBloodletter", "SuperSlicer", "GiantPinkChainsaw", "CementSaw_combo",
    "ParaBlower",        "GemBlower",        "Auger",       "ZombieThrower"};
// The sizes are pinned, so adding or removing a name means changing the count here as well.
static_assert(std::size(PAINT_ITEM_NAMES) == 78);
static_assert(std::size(PROJECTILE_ITEM_NAMES) == 9);
static_assert(std::size(SPECIAL_GROUP_ITEM_NAMES) == 14);

// N is deduced from the name array, so the table of kinds has the same length and order as its
// names.
template <size_t N>
constexpr std::array<int32_t, N> KindsOf(const char* const (&names)[N]) {
    // The braces zero the array first, since a constexpr function of older standards may not leave
    // a local uninitialized.
    std::array<int32_t, N> kinds{};
    for (size_t i = 0; i < N; ++i) kinds[i] = Kind(names[i]);
    return kinds;
}
// A negative kind is how a failed name lookup shows; one of them in the table makes the
// static_assert below fail.
template <size_t N>
constexpr bool AllKnown(const std::array<int32_t, N>& kinds) {
    for (int32_t kind : kinds)
        if (kind < 0) return false;
    return true;
}
// The lookups are done by the compiler, so at run time the item queries compare ready integers and
// hash no names.
constexpr auto PAINT_ITEMS = KindsOf(PAINT_ITEM_NAMES);
constexpr auto PROJECTILE_ITEMS = KindsOf(PROJECTILE_ITEM_NAMES);
constexpr auto SPECIAL_GROUP_ITEMS = KindsOf(SPECIAL_GROUP_ITEM_NAMES);
static_assert(AllKnown(PAINT_ITEMS) && AllKnown(PROJECTILE_ITEMS) && AllKnown(SPECIAL_GROUP_ITEMS));
// These checks tie the index constants of the class to the name table. If the table is reordered,
// the build stops here instead of IsItem quietly testing for another weapon.
static_assert(Kind("LeafBlower") == cPlayerWeapon::ITEM_LEAF_BLOWER);
static_assert(Kind("RCHelicopter") == cPlayerWeapon::ITEM_RC_HELICOPTER);
static_assert(Kind("GemBlower") == cPlayerWeapon::ITEM_GEM_BLOWER);
static_assert(Kind("HeliBlade") == cPlayerWeapon::ITEM_HELI_BLADE);
static_assert(Kind("FountainLizard") == cPlayerWeapon::ITEM_FOUNTAIN_LIZARD);
static_assert(Kind("ParaBlower") == cPlayerWeapon::ITEM_PARA_BLOWER);
static_assert(Kind("ZombieThrower") == cPlayerWeapon::ITEM_ZOMBIE_THROWER);
static_assert(Kind("Driller") == cPlayerWeapon::ITEM_DRILLER);

// Squared, to spare the square root; compare the result with a squared limit such as
// LINKED_PROP_DISTANCE_SQ.
float DistanceSq(const COORD3& a, const COORD3& b) { return (a - b).LengthSquared(); }

// A prop without a transform record counts as standing at the origin, so the distance test in
// FollowTo still has a point to work with.
COORD3 PositionOf(const cProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Moves the prop to the point when it is farther than the follow distance from it.
void FollowTo(cDynamicProp* prop, const COORD3& point) {
    if (prop != nullptr && DistanceSq(PositionOf(*prop), point) > cPlayerWeapon::LINKED_PROP_DISTANCE_SQ)
        prop->SetPosition(point);
}

// The result can be null, and both callers test it before use.
cZombieAttractionList* AttractionList(const cDynamicProp& prop) { return GetZombieAttractionList(prop.mScene); }

// Looks through the custom rows of one animation group for a row that holds this bank and is in
// exactly this state. A bank found in another state does not count, so "loaded" and "requested"
// are separate questions.
bool HasBankInState(const char* bank, int32_t group, int32_t state) {
    const cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr) return false;
    const uint32_t hash = HashName(bank);
    int32_t first = 0, count = 0;
    // The group is turned into a half-open range of rows: first 8 and count 4 would search rows 8
    // to 11.
    cAssetManager::GetCustomRowRange(group, first, count);
    for (int32_t row = first; row < first + count; ++row) {
        const cAssetManager::tCustomRow* record = assets->GetCustomRow(row);
        if (record != nullptr && record->mState == state && record->mNameHash == hash) return true;
    }
    return false;
}

// A bank file's name without its folder, its extension and the streamed archive's "anm_" prefix.
void BareBankName(const char* path, char* out, int32_t size) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    // The prefix is dropped from a bare name only. "anm_bat.big" becomes "bat", while
    // "folder/anm_bat.big" becomes "anm_bat".
    if (slash == nullptr && std::strncmp(name, "anm_", 4) == 0) name += 4;
    int32_t length = static_cast<int32_t>(std::strlen(name));
    // The length test keeps the pointer four characters from the end inside the string when the
    // name is shorter than the extension.
    if (length >= 4 && std::strcmp(name + length - 4, ".big") == 0) length -= 4;
    // A name that is too long is cut to leave room for the terminator, so size must be at least 1.
    // With size 8, ten characters are cut to seven.
    if (length >= size) length = size - 1;
    std::memcpy(out, name, static_cast<size_t>(length));
    out[length] = '\0';
}

// A missing item, a null name and an empty name all come back as null, so callers need one test to
// know that the weapon has no bank.
const char* BankNameOf(const cPlayerWeaponItem* item) {
    const char* name = item != nullptr ? item->GetAnimBankName() : nullptr;
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

}  // namespace

// ---- Services ----

bool cPlayerWeaponServices::HasWeaponManager(const cScene& scene) {
    // A scene without an AI manager counts as having no weapon manager, which in turn makes IsItem
    // answer false there.
    const cAIManager* ai = scene.GetAIManager();
    return ai != nullptr && ai->GetMember(AI_MEMBER_WEAPON_MANAGER) != nullptr;
}

cGameActor* cPlayerWeaponServices::GetSweepActor(const cScene& scene, int32_t slot) {
    // Null covers both a scene without an actor manager and a slot with no active actor; the sweep
    // skips such a slot.
    const cActorManager* actors = scene.GetActorManager();
    return actors != nullptr ? actors->GetActiveActor(slot) : nullptr;
}

COORD3 cPlayerWeaponServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

float cPlayerWeaponServices::GetActorHeight(const cGameActor& actor) {
    // The height comes from the dynamic prop services, so replacing those changes the capsule the
    // sweep tests against.
    return GetDynamicPropServices().GetActorHeight(actor);
}

void SetPlayerWeaponServices(cPlayerWeaponServices* services) {
    // Null brings the defaults back, so the pointer is never null and the getter can dereference
    // it. The object is not owned here: it must outlive its use or be replaced first.
    gWeaponServices = services != nullptr ? services : &gDefaultWeaponServices;
}
cPlayerWeaponServices& GetPlayerWeaponServices() { return *gWeaponServices; }

// ---- Construction ----

cPlayerWeapon::cPlayerWeapon(cDynamicProp* owner, int32_t type) : cPortableProp(owner, type) {
    // A weapon may be built without an owner; the reset and the flag changes below need one.
    if (mOwnerProp == nullptr) return;
    // The qualified call runs the base class's reset, not an override in this class.
    cPortableProp::Reset();
    if (tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform()) {
        record->mFlag3 &= ~FLAG3_INITIAL_BIT;
        record->mFlag3 |= FLAG3_WEAPON;
    }
}

cPlayerWeapon::~cPlayerWeapon() {
    // ReleaseAnimations reads the owner's record without a test of its own, so the check has to be
    // made here.
    if (mOwnerProp != nullptr) ReleaseAnimations();
}

// ---- Hits on zombies ----

void cPlayerWeapon::OnHitZombie(cGameActor* actor, cZombieInfo* zombie) {
    // The touch is recorded on the zombie, so without one there is nothing to do; without an item
    // definition the hash below would identify no weapon.
    if (zombie == nullptr || mOwnerProp->mItemDef == nullptr) return;
    // The names are hashed once, on the first hit that gets this far, and then compared as
    // integers.
    static const uint32_t TIKI_TORCH = HashName("Tikitorch");
    static const uint32_t AIR_HORN = HashName("AirHorn");
    static const uint32_t POWER_GUITAR = HashName("PowerGuitar");
    const uint32_t item = mOwnerProp->mItemDefHash;
    // The instance id goes with the touch, so the zombie's record can tell one prop from another
    // of the same item.
    const int32_t propId = mOwnerProp->GetInstanceId();
    if (item == TIKI_TORCH)
        cZombieInfo::AddTikiTorchTouch(zombie, propId, actor != nullptr ? actor->mIndex : -1);
    else if (item == AIR_HORN)
        cZombieInfo::AddAirHornBlast(zombie, propId);
    else if (item == POWER_GUITAR)
        cZombieInfo::AddPowerGuitarBlast(zombie, propId);
}

// ---- Item queries ----

bool cPlayerWeapon::IsItem(int32_t index) const {
    // Without a scene or its weapon manager the answer is false for every kind. Code that depends
    // on an item, such as the paint flag, the blower test or the projectile sweep, then acts as if
    // the weapon were none of them.
    if (mOwnerProp->mScene == nullptr || !GetPlayerWeaponServices().HasWeaponManager(*mOwnerProp->mScene)) return false;
    return mOwnerProp->mItemDef != nullptr && IsItemNameOfKind(mOwnerProp->mItemDefHash, index);
}

bool cPlayerWeapon::IsProjectileItem() const {
    // The kinds are tried one by one through IsItem, so its need for a scene and a weapon manager
    // applies here too.
    for (int32_t kind : PROJECTILE_ITEMS)
        if (IsItem(kind)) return true;
    return false;
}

bool cPlayerWeapon::IsSpecialGroupItem() const {
    // The active test comes first and overrides the list: a running Chainsaw is not in the group,
    // a stopped one is.
    if (IsActiveWeapon()) return false;
    for (int32_t kind : SPECIAL_GROUP_ITEMS)
        if (IsItem(kind)) return true;
    return false;
}

bool cPlayerWeapon::HeldPropLinksBack() const {
    // The link can be one-sided. True needs the held prop to be a player weapon itself and its
    // linked prop A to be this weapon's owner prop; a missing link at any step gives false.
    const cDynamicProp* held = GetHeldProp();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    return weapon != nullptr && weapon->GetLinkedPropA() == mOwnerProp;
}

void cPlayerWeapon::UpdatePaintFlag() {
    // The flag is cleared before the search, so a weapon whose definition changes to an item
    // outside the list stops taking paint.
    mWeaponFlags &= static_cast<uint8_t>(~WEAPON_TAKES_PAINT);
    for (int32_t kind : PAINT_ITEMS)
        if (IsItem(kind)) {
            mWeaponFlags |= WEAPON_TAKES_PAINT;
            return;
        }
}

const cBaseItem* cPlayerWeapon::SetItemDefinition(const cBaseItem* definition) {
    // The base handles the definition first and its result is what the caller gets. The paint test
    // after it goes by the owner's item definition and hash, not by mWeaponItem.
    const cBaseItem* result = cPortableProp::SetItemDefinition(definition);
    // A definition of another item type leaves this null, which the bank, break and spray code
    // reads as having no weapon data.
    mWeaponItem = definition != nullptr ? definition->As<cPlayerWeaponItem>() : nullptr;
    UpdatePaintFlag();
    // Cleared and set again, as with the paint flag, so nothing of the previous definition
    // remains.
    mWeaponFlags &= static_cast<uint8_t>(~WEAPON_TIP_PAUSE);
    if (mWeaponItem != nullptr && mWeaponItem->PausesWhenTipped()) mWeaponFlags |= WEAPON_TIP_PAUSE;
    return result;
}

// ---- Activation ----

void cPlayerWeapon::Activate() {
    // An owner that has no record or is not ready yet cannot be started. The request is kept as a
    // pending flag, and Update calls this again once the owner is ready.
    tPropTransform* record = mOwnerProp->mTransform;
    if (record == nullptr || !mOwnerProp->IsReady()) {
        mWeaponFlags &= static_cast<uint8_t>(~WEAPON_ACTIVE);
        mWeaponFlags |= WEAPON_ACTIVATION_PENDING;
        return;
    }
    mWeaponFlags |= WEAPON_ACTIVE;
    // Restarting the timer means that activating a running weapon begins its active time anew.
    mOwnerProp->RestartKeyedTimer(ACTIVE_TIMER);
    if (!IsItem(ITEM_PARA_BLOWER)) {
        // A weapon that starts animating starts its root motion from rest; one already running keeps it.
        const bool wasPlaying = mOwnerProp->IsPlayingAnimation();
        mOwnerProp->PlayModelAnimation(ACTIVE_KEY, 1, 0, ACTIVE_SECOND_KEY, false);
        if (!wasPlaying) mOwnerProp->ResetRootMotion();
    }
    // Deactivate and OnModelReady clear this bit again, so it marks a weapon that has been
    // started.
    record->mFlag |= tPropFlags::FLAG_INSTANCE_READY;
    // The blower-like weapons keep their collision filter unchanged, as do pushable props.
    const bool blower = IsItem(ITEM_LEAF_BLOWER) || IsItem(ITEM_PARA_BLOWER) || IsItem(ITEM_ZOMBIE_THROWER) ||
                        IsItem(ITEM_DRILLER) || IsItem(ITEM_GEM_BLOWER);
    // Keeping all bits and adding one makes this a pure OR with the present filter.
    if (!blower && AsPushable() == nullptr) ChangeCollisionFilter(0xFFFFFFFFu, ACTIVE_FILTER_BIT);
    // A running helicopter item joins the scene's zombie attraction list; Deactivate takes it off
    // again, so the two calls must stay paired.
    if (IsHeliItem())
        if (cZombieAttractionList* list = AttractionList(*mOwnerProp))
            list->AddActor(mOwnerProp, ATTRACTION_RADIUS_SQ, ATTRACTION_WEIGHT, true);
}

void cPlayerWeapon::Deactivate() {
    // This comes before the active flag is dropped and needs an owner actor; a weapon without one
    // has no move to clear.
    if (cGameActor* owner = mOwnerProp->GetOwnerActor()) GetPlayerWeaponServices().ClearPendingWeaponMove(*owner);
    mWeaponFlags &= static_cast<uint8_t>(~WEAPON_ACTIVE);
    mOwnerProp->ClearKeyedTimer(ACTIVE_TIMER);
    // The animation can be stopped only on a loaded model instance. Before that, clearing the flag
    // and the timer is enough.
    if (mOwnerProp->CheckFlag2(FLAG2_LOADED) && mOwnerProp->mModelInstance != nullptr) {
        mOwnerProp->PauseModelAnimation(ACTIVE_KEY, ACTIVE_SECOND_KEY);
        // Assigning a fresh player discards the state of the old one, so the next activation does
        // not continue from where it was paused.
        if (tModelAnimationPlayer* player = mOwnerProp->mModelInstance->GetAnimationPlayer())
            *player = tModelAnimationPlayer();
        mOwnerProp->mTransform->mFlag &= ~tPropFlags::FLAG_INSTANCE_READY;
    }
    // The counterpart of the entry Activate made; without it the zombies' list would go on
    // tracking a stopped weapon.
    if (IsHeliItem())
        if (cZombieAttractionList* list = AttractionList(*mOwnerProp)) list->ReleaseTrackedProp(mOwnerProp);
}

// ---- The frame ----

bool cPlayerWeapon::IsTippedOver() const {
    // The prop's own up axis is turned into world space, so for a pure rotation its y is the
    // cosine of the tilt: 1 upright, 0 on its side, -1 upside down. Below the limit the weapon
    // counts as tipped.
    const COORD3 up = GetWorldMatrix().TransformVector(COORD3(0.0f, 1.0f, 0.0f));
    return up.y < TIPPED_UP;
}

// The order matters: linked props and the sweep come first, then the activation state, and the
// base class's step last, so the base sees the velocity and flags this frame has settled on.
void cPlayerWeapon::Update(float seconds) {
    cPlayerWeaponServices& services = GetPlayerWeaponServices();
    tPropTransform* record = mOwnerProp->mTransform;
    cDynamicProp* held = GetHeldProp();
    cDynamicProp* linkedA = GetLinkedPropA();
    cDynamicProp* linkedB = GetLinkedPropB();
    if (cGameActor* holder = GetParentActor()) {
        // In an actor's hands, the held prop is brought to the holder, but only while linked prop
        // A exists as well.
        if (held != nullptr && linkedA != nullptr) FollowTo(held, services.GetActorPosition(*holder));
    } else if (record != nullptr) {
        // On the ground the linked props are kept near the weapon. This is skipped while a held
        // prop exists or the weapon is hidden.
        if ((linkedA != nullptr || linkedB != nullptr) && held == nullptr &&
            (record->mFlag2 & tPropFlags::FLAG2_HIDDEN) == 0) {
            FollowTo(linkedA, record->mPosition);
            FollowTo(linkedB, record->mPosition);
        }
        // The sweep runs only on the branch without a holder, so a projectile in someone's hands
        // does not bounce off people.
        SweepForActors(seconds);
        if ((mWeaponFlags & WEAPON_TIP_PAUSE) != 0 && IsTippedOver()) record->mFlag |= tPropFlags::FLAG_ANIM_PAUSED;
    }
    // Bleeding is outside the holder branches because a weapon stuck in a zombie is attached to it
    // and need not have a parent actor.
    if (IsAttachedToZombie()) BleedStuckZombie(GetAttachInfo().mZombie, seconds);
    if (IsActiveWeapon()) {
        // A helicopter weapon stays upright, turned only about the vertical.
        if (IsHeliItem()) SetOwnerRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), GetOwnerHeading(), false));
        // If the owner stops being ready while the weapon runs, the weapon is stopped and marked
        // pending, so it starts again by itself later.
        if (!mOwnerProp->IsReady()) {
            Deactivate();
            mWeaponFlags |= WEAPON_ACTIVATION_PENDING;
        }
    }
    if (IsActivationPending() && mOwnerProp->IsReady()) {
        // The flag is cleared before the call because Activate may set it again; clearing it
        // afterwards would lose that new request.
        mWeaponFlags &= static_cast<uint8_t>(~WEAPON_ACTIVATION_PENDING);
        Activate();
    }
    cPortableProp::Update(seconds);
}

void cPlayerWeapon::SweepForActors(float seconds) {
    tPropTransform* record = mOwnerProp->mTransform;
    cScene* scene = mOwnerProp->mScene;
    // The sweep is opt-in: besides a record and a scene, the prop needs the sweep bit in its
    // second flag word.
    if (record == nullptr || scene == nullptr || (record->mFlag2 & FLAG2_SWEEPS) == 0) return;
    cPlayerWeaponServices& services = GetPlayerWeaponServices();
    if (GetParentActor() != nullptr || !IsProjectileItem()) return;
    const COORD3 start = record->mPosition;
    // The path is a straight line from the present position along the present velocity. At 30
    // units a second and a 0.1 second frame it is 3 units long, which catches a fast projectile
    // that would otherwise jump past an actor between frames.
    const COORD3 end = start + GetLinearVelocity() * seconds;
    // The thrower is skipped, since a projectile starts close to the one who launched it and would
    // bounce off at once.
    const cGameActor* thrower = mOwnerProp->GetOwnerActor();
    for (int32_t slot = 0; slot < NUM_SWEEP_ACTORS; ++slot) {
        cGameActor* actor = services.GetSweepActor(*scene, slot);
        if (actor == nullptr || actor == thrower) continue;
        // The actor is treated as an upright capsule whose position is at the feet.
        const COORD3 feet = services.GetActorPosition(*actor);
        // Every actor's character proxy has the one radius.
        const float radius = ACTOR_PROXY_RADIUS;
        const float height = services.GetActorHeight(*actor);
        // The capsule's axis runs between the centres of its two end spheres. For a height of 1.8
        // and a radius of 0.3, say, it goes from 0.3 to 1.5 above the feet.
        const COORD3 bottom = feet + COORD3(0.0f, radius, 0.0f);
        const COORD3 top = feet + COORD3(0.0f, height - radius, 0.0f);
        float s = 0.0f, t = 0.0f;
        // The results s and t are fractions along the two segments, which the next two lines turn
        // back into points.
        ClosestPointsOfSegments(start, end, bottom, top, s, t);
        const COORD3 onSweep = start + (end - start) * s;
        const COORD3 onActor = bottom + (top - bottom) * t;
        const COORD3 offset = onSweep - onActor;
        const float distanceSq = offset.LengthSquared();
        // Both sides are squared. A path that passes at exactly the radius is a miss.
        if (distanceSq >= radius * radius) continue;
        // A sweep that runs through the actor's axis has no side to come off: it turns straight back.
        COORD3 velocity = GetLinearVelocity();
        COORD3 normal;
        // The normal points from the actor's axis to the path. The test also prevents a division
        // by zero when the two meet.
        if (distanceSq > 0.0f) {
            normal = offset * (1.0f / std::sqrt(distanceSq));
        } else if (velocity.LengthSquared() > 0.0f) {
            normal = velocity * (-1.0f / std::sqrt(velocity.LengthSquared()));
        } else {
            // With no offset and no speed there is no direction to build a normal from, so this
            // actor is passed over.
            continue;
        }
        tWeaponContact contact;
        contact.mPoint = onSweep;
        contact.mNormal = normal;
        // The distance in the contact is the squared one, measured from the capsule's axis, not
        // from its surface.
        contact.mDistanceSq = distanceSq;
        // The contact is reported before the bounce is applied. The bounce is worked out from the
        // velocity read above, so it replaces a velocity the service may set.
        services.OnPropTouchedActor(*mOwnerProp, *actor, contact);
        // A projectile flying at the actor has a negative dot product, so the minimum is what
        // usually counts. With normal (1,0,0), velocity (-10,0,3) and a minimum b of zero or more,
        // m is b and the result is (10+2b, 0, -3): the flight is reversed and pushed away from the
        // actor.
        const float m = std::max(BOUNCE_MINIMUM, Dot(normal, velocity));
        velocity = normal * (2.0f * m) - velocity;
        // The loop goes on with the same path, but a second actor on it reads this new velocity
        // and turns that.
        SetLinearVelocity(velocity);
    }
}

void cPlayerWeapon::AlignToHand(const MATRIX44& hand) { AlignPropToHand(*mOwnerProp, hand); }

bool cPlayerWeapon::FollowHolder() {
    // False tells the caller that nobody holds the weapon and that it was not moved.
    cGameActor* holder = GetParentActor();
    if (holder == nullptr) return false;
    // The qualified call takes the body from the cProp level, whatever later classes override.
    cPhysicsObject* body = mOwnerProp->cProp::GetPhysicsObject();
    // Refreshed while held, the group outlives the hold by its lifetime; the release keeps the two
    // apart a while longer anyway.
    if (body != nullptr && holder->mProxy != nullptr && gCollisionGroupManager != nullptr)
        gCollisionGroupManager->GetGroupForPair(body, holder->mProxy, HOLDER_GROUP_SECONDS, nullptr);
    // The cast gives null for a holder that is not human; such a holder is not asked about
    // cinematics and may still use the hand bone. During a cinematic, without a body or a built
    // pose, or when the bone is not found, the weapon is put at the holder's position instead.
    const cHumanActor* human = dynamic_cast<const cHumanActor*>(holder);
    MATRIX44 hand;
    if ((human == nullptr || !human->IsCinematicPlaying()) && body != nullptr && holder->GetPoseBuildCount() > 0 &&
        mOwnerProp->GetHolderBoneMatrix(hand))
        AlignToHand(hand);
    else
        mOwnerProp->SetPosition(holder->GetPosition());
    // Placed each frame, the body must not carry what the world's steps gave it in between.
    if (body != nullptr) {
        // Both velocities are zeroed after placement; left alone, they would build up and carry
        // the weapon off when it is let go.
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        kit.SetLinearVelocity(*body, COORD3(0.0f, 0.0f, 0.0f));
        kit.SetAngularVelocity(*body, COORD3(0.0f, 0.0f, 0.0f));
    }
    return true;
}

void cPlayerWeapon::ChangeCollisionFilter(uint32_t keep, uint32_t add) {
    // A prop without a physics body has no filter, so callers need not check for one.
    cPhysicsObject* object = mOwnerProp->cProp::GetPhysicsObject();
    if (object == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    // Bits in keep survive and bits in add are then set. A filter of 0x13 with keep 0xF and add
    // 0x100 becomes 0x103.
    kit.SetFilter(*object, (kit.GetFilter(*object) & keep) | add);
    kit.UpdateFilter(*object);
}

// ---- Holding ----

void cPlayerWeapon::OnModelReady() {
    // A newly ready model begins without the bit that Activate sets, so the weapon has to be
    // activated to get it.
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag &= ~tPropFlags::FLAG_INSTANCE_READY;
    // The model may finish loading after the weapon was picked up, so the pause made at pick-up is
    // repeated here.
    if (GetParentActor() != nullptr) mOwnerProp->PauseModelAnimation(HELD_KEY, HELD_SECOND_KEY);
    // The part mask is applied again now that there is a model to show it on.
    ApplyPartMask(GetPartMask(), GetPartCount());
}

bool cPlayerWeapon::LinkedPropFollowsWeapon() const {
    // Needs linked prop A, together with either a held prop or the absence of linked prop B. With
    // both A and B and no held prop the answer is false.
    return GetLinkedPropA() != nullptr && (GetHeldProp() != nullptr || GetLinkedPropB() == nullptr);
}

void cPlayerWeapon::OnPickedUp(cGameActor* actor) {
    // The linked prop is let go first, while the weapon is not yet attached to the new holder.
    if (LinkedPropFollowsWeapon()) ReleaseLinkedProp(actor);
    if (cDynamicProp* held = GetHeldProp()) {
        held->SetHighlighted(false);
        held->SetVisible(false);
        // The prop that stood for the weapon in the world is hidden and frozen, so it neither
        // shows nor moves while the weapon is carried. OnReleased brings it back.
        held->FreezeAll(mOwnerProp->mScene);
    }
    // Stopping comes before the pick-up, so a running weapon enters the hand switched off.
    Deactivate();
    mOwnerProp->PickUp(actor);
    ChangeCollisionFilter(PICKUP_FILTER_KEPT, PICKUP_FILTER_ADDED);
    // Without an actor the bank is requested for group 0.
    RequestAnimations(actor != nullptr ? GetPlayerWeaponServices().GetAnimationGroup(*actor) : 0, 0);
    // The Driller is the exception that runs in the hand, so it is started again after the
    // Deactivate above.
    if (!IsActiveWeapon() && IsItem(ITEM_DRILLER)) Activate();
    // This follows the activation, so the held animation is paused for the Driller too.
    mOwnerProp->PauseModelAnimation(HELD_KEY, HELD_SECOND_KEY);
    if (IsItem(ITEM_FOUNTAIN_LIZARD)) mOwnerProp->StopEffectByCode(FOUNTAIN_EFFECT_CODE);
}

void cPlayerWeapon::OnReleased(cGameActor* actor) {
    cScene* scene = mOwnerProp->mScene;
    const bool intact = mOwnerProp->mDurability > 0.0f;
    if (cDynamicProp* linked = GetLinkedPropA()) {
        // The linked prop is released from the carrier in both cases; then it is hidden if the
        // weapon is intact or set free if it is broken.
        linked->ReleaseFromCarrier(actor);
        if (actor != nullptr) GetPlayerWeaponServices().DetachFromActor(*actor, *linked);
        if (intact)
            linked->SetHidden(true, scene, 1);
        else
            linked->UnfreezeAll(scene);
    }
    if (cDynamicProp* held = GetHeldProp()) {
        held->SetHighlighted(true);
        if (intact) {
            // The stand-in takes the weapon's place in the world.
            mOwnerProp->SetHidden(true, scene, 1);
            if (mOwnerProp->mTransform != nullptr) {
                held->SetPosition(mOwnerProp->mTransform->mPosition);
                held->SetRotation(mOwnerProp->mTransform->mRotation);
            }
            held->SetLinearVelocity(GetLinearVelocity());
            held->SetAngularVelocity(GetAngularVelocity());
            held->SetHidden(false, scene, 1);
            held->UnfreezeAll(scene);
        } else {
            mOwnerProp->UnfreezeAll(scene);
        }
    }
    // A helicopter item keeps flying after it is let go; other weapons stop.
    if (!IsHeliItem()) Deactivate();
    // A dropped weapon gives back its claim on the item model slot; its bank stays for the next pickup.
    ReleaseModelSlot();
    mOwnerProp->ResumeModelAnimation(HELD_KEY, HELD_SECOND_KEY);
    // The weapon leaves its carrier last, after the steps above have read its state.
    mOwnerProp->ReleaseFromCarrier(actor);
}

void cPlayerWeapon::OnHiddenChanged(bool hidden) {
    // This comes before the linked-prop test, so a weapon without a linked prop gets the hidden
    // filter too.
    if (hidden) ChangeCollisionFilter(0xFFFFFFFFu, HIDDEN_FILTER_ADDED);
    if (!LinkedPropFollowsWeapon()) return;
    // LinkedPropFollowsWeapon has just confirmed that linked prop A exists, so it is used without
    // a null test.
    cDynamicProp* linked = GetLinkedPropA();
    linked->SetVisible(!hidden);
    cGameActor* holder = GetParentActor();
    if (hidden && holder != nullptr) GetPlayerWeaponServices().ReleaseHeldObject(*holder, *linked);
}

void cPlayerWeapon::SpawnAttachments(int32_t argument) {
    const cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    // Without an environment manager the weapon's own attachments are spawned; only an explicit
    // switch turns them off. The base's step runs either way.
    const bool spawnOff = environment != nullptr && environment->IsSpawnOfAttachmentsOff();
    if (!spawnOff) SpawnOwnAttachments(argument);
    // The prop's own attached and child props (the base's step).
    cPortableProp::SpawnAttachments(argument);
    // A weapon that takes paint starts unpainted.
    if ((mWeaponFlags & WEAPON_TAKES_PAINT) != 0) mOwnerProp->mPaint = 0.0f;
}

void cPlayerWeapon::SpawnLeftover() {
    const cBaseItem* item = mPendingLeftover;
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    // If the spawn cannot be made yet, the pending item is kept, so a later call can still make
    // it.
    if (item == nullptr || environment == nullptr || mOwnerProp->mTransform == nullptr) return;
    // Cleared before the request, so one leftover leads to one request.
    mPendingLeftover = nullptr;
    tPropSpawnRequest request;
    COORD3 at = mOwnerProp->mTransform->mPosition;
    // The point is raised on a local copy, so the weapon itself does not move.
    at.y += LEFTOVER_HEIGHT;
    request.Set(item->GetName(), at, LEFTOVER_REQUEST_FLAGS, 0);
    environment->RequestSpawnProp(request, __FILE__, __LINE__);
}

void cPlayerWeapon::Expire() {
    // The base's expiry runs first, and then the weapon leaves its remains behind.
    cPortableProp::Expire();
    LeaveBehind();
}

float cPlayerWeapon::GetHealthFraction() const {
    const float health = cPortableProp::GetHealthFraction();
    // A consumable's uses record is its supply.
    const cSprayItem* uses = mWeaponItem != nullptr ? mWeaponItem->As<cSprayItem>() : nullptr;
    // The -1 stands for an item without a supply and leads to the early return below.
    const float maximum = uses != nullptr ? uses->mSpraySupply : -1.0f;
    // Without a positive maximum the uses cannot be a fraction: the health alone counts.
    if (maximum <= 0.0f) return health;
    // The lower of the two counts: 5 uses left of 20 with health at 0.8 gives 0.25, and 18 of 20
    // gives 0.8.
    return std::min(mOwnerProp->mUses / maximum, health);
}

void cPlayerWeapon::AddPaint() {
    if ((mWeaponFlags & WEAPON_TAKES_PAINT) == 0) return;
    // A coat adds a tenth and the result stays between 0.1 and 1. An unpainted weapon goes to 0.1,
    // and one at 0.95 stops at 1.
    mOwnerProp->mPaint = std::clamp(mOwnerProp->mPaint + 0.1f, 0.1f, 1.0f);
}

// ---- Animation bank ----

void cPlayerWeapon::RequestAnimations(int32_t group, int32_t) {
    // Gets the weapon's bank for a group in one of three ways: by adding a use to a loaded bank,
    // by joining a row that already has it, or by requesting it into a free row. The record's flag
    // is set when one of them succeeds.
    const char* bank = BankNameOf(mWeaponItem);
    cAssetManager* assets = cAssetManager::Instance();
    tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform();
    if (gConfig.load_all_weapon_anims || bank == nullptr || assets == nullptr || record == nullptr) return;
    // The flag allows one request per weapon. Without it, coming near and then picking up would
    // add two uses for a single release.
    if ((record->mFlag3 & FLAG3_ANIMS_REQUESTED) != 0) return;
    // A bank another weapon of the player loaded already gains a use.
    const int32_t loaded = assets->FindWeaponAnimBank(group, bank);
    if (loaded >= 0) {
        assets->SetWeaponAnimBankRefs(loaded, assets->GetWeaponAnimBankRefs(loaded) + 1);
        record->mFlag3 |= FLAG3_ANIMS_REQUESTED;
        return;
    }
    // The model slot is claimed before the rows are searched, so the claim is made even when
    // another weapon's request already occupies a row.
    ClaimModelSlot(*assets, group, bank);
    int32_t first = 0, count = 0;
    cAssetManager::GetCustomRowRange(group, first, count);
    const uint32_t hash = HashName(bank);
    int32_t freeRow = -1;
    for (int32_t row = first; row < first + count; ++row) {
        const cAssetManager::tCustomRow* custom = assets->GetCustomRow(row);
        // The bank is already on its way in this group, so a second request would waste a row.
        if (custom->mState != cAssetManager::CUSTOM_ROW_EMPTY && custom->mNameHash == hash) {
            record->mFlag3 |= FLAG3_ANIMS_REQUESTED;
            return;
        }
        // The first empty row is remembered, but the search goes on, because the bank may sit in a
        // later row.
        if (freeRow < 0 && custom->mState == cAssetManager::CUSTOM_ROW_EMPTY) freeRow = row;
    }
    // With no free row or a refused request the flag stays clear, so the next approach or pick-up
    // tries again.
    if (freeRow >= 0 && assets->RequestCustomRow(freeRow, bank)) record->mFlag3 |= FLAG3_ANIMS_REQUESTED;
}

void cPlayerWeapon::OnProximityEnter(cGameActor* actor, int32_t value) {
    // The bank is requested when an actor comes near, which gives it time to load before the
    // pick-up asks for it.
    RequestAnimations(actor != nullptr ? GetPlayerWeaponServices().GetAnimationGroup(*actor) : 0, value);
}

void cPlayerWeapon::ReleaseAnimations() {
    tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform();
    // Without the flag this weapon has no use to give back, so a second call does nothing.
    if (gConfig.load_all_weapon_anims || record == nullptr || (record->mFlag3 & FLAG3_ANIMS_REQUESTED) == 0) return;
    record->mFlag3 &= ~FLAG3_ANIMS_REQUESTED;
    cAssetManager* assets = cAssetManager::Instance();
    const char* bank = BankNameOf(mWeaponItem);
    if (assets == nullptr || bank == nullptr) return;
    // A loaded bank other weapons still use only loses this weapon's use.
    const int32_t loaded = assets->FindWeaponAnimBank(-1, bank);
    // Uses beyond the first are counted: a count of 2 drops to 1 and the bank stays. At 0 the row
    // itself is released below.
    if (loaded >= 0 && assets->GetWeaponAnimBankRefs(loaded) > 0) {
        assets->SetWeaponAnimBankRefs(loaded, assets->GetWeaponAnimBankRefs(loaded) - 1);
        return;
    }
    assets->ReleaseCustomRow(bank);
}

void cPlayerWeapon::ClaimModelSlot(cAssetManager& assets, int32_t player, const char* name) {
    int32_t slot = assets.FindSlot(player, name);
    if (slot >= 0) {
        // The slot already holds this name for the player, so it gains a use and no broadcast is
        // sent.
        if (cAssetManager::tItemModelSlot* entry = assets.GetItemModelSlotForUse(slot)) ++entry->mUseCount;
        return;
    }
    slot = assets.AcquireSlot(player, name);
    // A negative slot means that none could be had, and there is nothing to announce.
    if (slot < 0) return;
    // The claim travels to the peers (and back to this machine's stream loader), which load the slot.
    cScene* scene = mOwnerProp->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    // The stream loader takes the bank's bare name and finds its file itself.
    char bare[cPropWeaponAnimBankLoadBroadcastEvent::FILENAME_LENGTH];
    BareBankName(name, bare, sizeof(bare));
    cPropWeaponAnimBankLoadBroadcastEvent event;
    // The slot number is sent with the name, so the receivers fill the same slot that was claimed
    // here.
    event.Set(bare, player, slot);
    broadcasts->Broadcast(event, "source/Common/ai/environmentmanager/playerweapon", __LINE__);
}

void cPlayerWeapon::ReleaseModelSlot() {
    tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform();
    const char* bank = BankNameOf(mWeaponItem);
    // The flag guards the release, so a weapon that requested nothing does not take away a slot
    // used by others.
    if (gConfig.load_all_weapon_anims || record == nullptr || bank == nullptr ||
        (record->mFlag3 & FLAG3_ANIMS_REQUESTED) == 0)
        return;
    if (cAssetManager* assets = cAssetManager::Instance()) assets->ReleaseSlotByName(bank);
    // With the flag clear, a later ReleaseAnimations returns at once and the next pick-up makes a
    // new request.
    record->mFlag3 &= ~FLAG3_ANIMS_REQUESTED;
}

bool cPlayerWeapon::AreAnimationsLoaded(int32_t group) const {
    const char* bank = BankNameOf(mWeaponItem);
    // With all banks loaded up front, or with no bank to wait for, the answer is true, so a caller
    // that waits for it does not hang.
    if (gConfig.load_all_weapon_anims || bank == nullptr) return true;
    return HasBankInState(bank, group, cAssetManager::CUSTOM_ROW_LOADED);
}

bool cPlayerWeapon::AreAnimationsLoading(int32_t group) const {
    const char* bank = BankNameOf(mWeaponItem);
    // This also answers true when there is nothing to stream, as the loaded query does, so true by
    // itself does not prove that a request is running.
    if (gConfig.load_all_weapon_anims || bank == nullptr) return true;
    return HasBankInState(bank, group, cAssetManager::CUSTOM_ROW_REQUESTED);
}

void cPlayerWeapon::OnAttachedToZombie() {
    // Sticking in a zombie sets off only those weapons whose data asks for it and which are
    // explosives as well.
    if (mWeaponItem == nullptr || !mWeaponItem->GetAttachedToZombieInfo().mShouldDetonateOnStick) return;
    if (cExplosive* explosive = AsExplosive()) explosive->Ignite(-1.0f);
}

// ---- Breaking ----

void cPlayerWeapon::SetBreakableCategory(int32_t category) {
    // A prop hit a short while ago gets no breakable item, and an earlier choice is dropped.
    if ((mOwnerProp->mStateBits & cDynamicProp::STATE_RECENTLY_HIT) != 0) {
        mBreakableItem = nullptr;
        return;
    }
    // An explicit category wins. Given -1, the weapon's default is used if it has weapon data: -1
    // with a default of 5 gives 5.
    mBreakableCategory =
        category != -1 || mWeaponItem == nullptr ? category : mWeaponItem->mSpawnPropFromCategoryByDefault;
    if (mBreakableCategory == -1) return;
    cPlayerWeaponServices& services = GetPlayerWeaponServices();
    const int32_t name = services.PickBreakableSpawnName(mBreakableCategory);
    // If no name is picked, the breakable item set earlier stays as it is.
    if (name != -1) mBreakableItem = services.GetBreakableItem(name);
}

bool cPlayerWeapon::GetPieceItem(int32_t part, const cBaseItem*& item, uint32_t& value, bool& flag) {
    // The item and the value are reset first, so a caller reading them after a false result finds
    // null and 0.
    item = nullptr;
    value = 0;
    const cWeaponBreakInfoItem* pieces =
        mWeaponItem != nullptr ? mWeaponItem->FindInfo<cWeaponBreakInfoItem>() : nullptr;
    if (pieces == nullptr) return false;
    // The flag is written before the range check, so it is valid for a part outside the range, but
    // it is left untouched when the weapon has no break data.
    flag = pieces->mDisableBreakingForPieces;
    if (part < 0 || part >= NUM_PIECE_RECORDS) return false;
    item = pieces->mPieces[part].mDefinition;
    value = static_cast<uint32_t>(pieces->mPieces[part].mHoldLocId);
    return item != nullptr;
}

// ---- Delayed activation ----

void cDelayedActivation::Update(float seconds) {
    cPlayerWeapon::Update(seconds);
    if (!mArmed) return;
    // A zombie holds the prop through its attachment, an actor through the parent link.
    cZombieInfo* zombie = GetAttachInfo().mZombie;
    // Held by neither a zombie nor an actor, the prop loses its arming.
    bool disarm = zombie == nullptr && GetParentActor() == nullptr;
    if (zombie != nullptr) {
        // An active zombie is entered in the registry on each update while the prop stays armed
        // and attached to it.
        if (zombie->IsActive())
            if (cZombiePropRegistry* registry = GetGameObjectServices().GetZombiePropRegistry(*mOwnerProp))
                registry->Add(zombie, mOwnerProp);
        // A fallen zombie disarms the prop even though it is still attached.
        if ((zombie->mFlags & ZOMBIE_FALLEN) != 0) disarm = true;
    }
    if (!disarm) return;
    mArmed = false;
    // The timer is cleared together with the flag, so a later arming does not find an old time
    // running.
    ClearKeyedTimer(ARMING_TIMER);
}
