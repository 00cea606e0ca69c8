// cDynamicProp: the game object kind of its item class, its per-frame work, rendering, use by actors,
// its item definition and state, and the alternate-state prop it swaps in.
#include "source/common/ai/environmentmanager/dynamicprop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"

namespace {

// Pairs an item class's name hash with the kind it leads to. The tables of these rows are scanned
// from the top and the first row the item answers to decides, so row order is part of the meaning.
struct tClassKind {
    uint32_t mClassHash;
    int32_t mKind;
};

// A null name matches nothing, so callers can test an item name they were not given without
// checking it first.
bool NameIs(const char* name, const char* expected) { return name != nullptr && strcmp(name, expected) == 0; }

// Returns GAMEOBJECT_NONE when no row fits, which ChooseGameObjectKind takes as a sign to go on to
// its next test and not as a final answer.
int32_t FirstClassKind(const cBaseItem& item, const tClassKind* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (item.IsA(table[i].mClassHash)) return table[i].mKind;
    return GAMEOBJECT_NONE;
}

// Hashes the class name inside a constexpr table, so HashName has to stay usable in a constant
// expression. The macro is removed again after the last table.
#define CLASS_KIND(name, kind) \
    { HashName(name), kind }

// Scanned before the plain cVehicleItem test in ChooseGameObjectKind. A vehicle class with a kind
// of its own belongs in this table, because that later test would claim it as GAMEOBJECT_VEHICLE.
constexpr tClassKind VEHICLE_CLASSES[] = {
    CLASS_KIND("cWheelchairBikeItem", GAMEOBJECT_WHEELCHAIR_BIKE),
    CLASS_KIND("cBikeItem", GAMEOBJECT_BIKE),
    CLASS_KIND("cWheelchairTankItem", GAMEOBJECT_WHEELCHAIR_TANK),
    CLASS_KIND("cZombieTankItem", GAMEOBJECT_ZOMBIE_TANK),
};
constexpr tClassKind MACHINE_CLASSES[] = {
    CLASS_KIND("cApplianceItem", GAMEOBJECT_APPLIANCE),
    CLASS_KIND("cPushableItem", GAMEOBJECT_PUSHABLE),
    CLASS_KIND("cHelicopterItem", GAMEOBJECT_HELICOPTER),
    CLASS_KIND("cKCTrainItem", GAMEOBJECT_KC_TRAIN),
    CLASS_KIND("cRideableItem", GAMEOBJECT_RIDEABLE),
    CLASS_KIND("cRollableItem", GAMEOBJECT_ROLLABLE),
    CLASS_KIND("cCannonItem", GAMEOBJECT_CANNON),
    CLASS_KIND("cComboStationItem", GAMEOBJECT_COMBO_STATION),
    CLASS_KIND("cClothingDispenserItem", GAMEOBJECT_CLOTHING_DISPENSER),
    CLASS_KIND("cButtonPropItem", GAMEOBJECT_BUTTON_PROP),
    CLASS_KIND("cItemDispenserItem", GAMEOBJECT_ITEM_DISPENSER),
    CLASS_KIND("cClothingItem", GAMEOBJECT_CLOTHING),
    CLASS_KIND("cSlotMachineItem", GAMEOBJECT_SLOT_MACHINE),
    CLASS_KIND("cSlotMachineHugeItem", GAMEOBJECT_SLOT_MACHINE_HUGE),
    CLASS_KIND("cPawnShopDisplayItem", GAMEOBJECT_PAWN_SHOP_DISPLAY),
    CLASS_KIND("cVendingMachineItem", GAMEOBJECT_VENDING_MACHINE),
};
// Scanned after the machine table and the door test, so an item that also answers to one of those
// never gets a kind from here.
constexpr tClassKind FIXTURE_CLASSES[] = {
    CLASS_KIND("cPokerTableItem", GAMEOBJECT_POKER_TABLE),
    CLASS_KIND("cDummyObjectItem", GAMEOBJECT_DUMMY_OBJECT),
    CLASS_KIND("cBlockingVolumeItem", GAMEOBJECT_BLOCKING_VOLUME),
    CLASS_KIND("cMicroGameItem", GAMEOBJECT_MICRO_GAME),
    CLASS_KIND("cZombieLureItem", GAMEOBJECT_ZOMBIE_LURE),
    CLASS_KIND("cClusterLauncherItem", GAMEOBJECT_CLUSTER_LAUNCHER),
};

#undef CLASS_KIND

// Takes the row count from the array's type, so a row added to a table is scanned without a count
// to keep in step.
template <size_t N>
int32_t FirstClassKind(const cBaseItem& item, const tClassKind (&table)[N]) {
    return FirstClassKind(item, table, N);
}

// A name's position is the index FindInstancedPropName returns: "Chair_1" is 0, "Chair_8" is 6
// since the list has no "Chair_7", and "MetalBarricade" is 49. Inserting or reordering names
// therefore changes the index of the names behind them.
constexpr const char* INSTANCED_PROP_NAMES[] = {
    "Chair_1",
    "Chair_2",
    "Chair_3",
    "Chair_4",
    "Chair_5",
    "Chair_6",
    "Chair_8",
    "PatioTable",
    "slot_barnyard_bonanza",
    "slot_barnyard_bonanza_WIN",
    "slot_burning_rubber",
    "slot_burning_rubber_WIN",
    "slot_cash_diet",
    "slot_cash_diet_WIN",
    "slot_doctor_cash",
    "slot_doctor_cash_WIN",
    "slot_doctor_cash_YUC",
    "slot_doctor_cash_YUC_WIN",
    "slot_killer_blackjack",
    "slot_kings_crown",
    "slot_kings_crown_YUC",
    "slot_kings_crown_WIN",
    "slot_kings_crown_YUC_WIN",
    "slot_lucky_lapdance",
    "slot_lucky_lapdance_YUC",
    "slot_lucky_lapdance_WIN",
    "slot_lucky_lapdance_YUC_WIN",
    "slot_volt_boy",
    "slot_volt_boy_YUC",
    "slot_volt_boy_WIN",
    "slot_volt_boy_YUC_WIN",
    "slot_monster_moolah",
    "slot_monster_moolah_WIN",
    "slot_reel_it_in",
    "slot_reel_it_in_WIN",
    "slot_roaring_engines",
    "slot_roaring_engines_WIN",
    "slot_sugar_daddy",
    "slot_sugar_daddy_YUC",
    "slot_sugar_daddy_WIN",
    "slot_sugar_daddy_YUC_WIN",
    "slot_trouble_turkeys",
    "slot_trouble_turkeys_YUC",
    "slot_trouble_turkeys_WIN",
    "slot_trouble_turkeys_YUC_WIN",
    "slot_videopoker_draw",
    "slot_videopoker_draw_YUC",
    "slot_yachts_of_fun",
    "slot_yachts_of_fun_WIN",
    "MetalBarricade",
};
// Ties the table to the literal 50 in FindInstancedPropName's loop. When a name is added or
// removed, this number and the loop bound must change together.
static_assert(sizeof(INSTANCED_PROP_NAMES) / sizeof(INSTANCED_PROP_NAMES[0]) == 50);

}  // namespace

// Hashes the names afresh on every call and compares hashes, not text, so the caller needs only
// the name's hash. The first match wins, and -1 means the name is not in the table.
int32_t FindInstancedPropName(uint32_t nameHash) {
    for (int32_t i = 0; i < 50; ++i)
        if (HashName(INSTANCED_PROP_NAMES[i]) == nameHash) return i;
    return -1;
}

// A chain of tests in which the first hit returns, so the order is the rule: narrow classes and
// special names stand before the broad classes they could also answer to. The item name may be
// null; it only refines the choice for a few classes and then matches none of the special names.
int32_t ChooseGameObjectKind(const cBaseItem* item, const char* itemName) {
    if (item == nullptr) return GAMEOBJECT_NONE;
    if (item->IsA("cFirearmItem")) {
        // The name is checked before the projectile record, so this gun gets its own kind whether
        // or not it has such a record.
        if (NameIs(itemName, "TeddyBearSentryGun")) return GAMEOBJECT_BEAR_SENTRY_GUN;
        return item->HasProjectileRecord() ? GAMEOBJECT_PROJECTILE_LAUNCHING_GUN : GAMEOBJECT_GUN;
    }
    if (item->IsA("cQueenBeeItem")) return GAMEOBJECT_QUEEN_BEE;
    // Only a player weapon with a bounce record stops here. One without it runs on through the
    // later tests and becomes GAMEOBJECT_PLAYER_WEAPON near the end if nothing in between claims
    // it.
    if (item->IsA("cPlayerWeaponItem") && item->HasBounceRecord()) return GAMEOBJECT_BOUNCABLE;
    if (item->IsA("cExplosiveItem")) return GAMEOBJECT_EXPLOSIVE;
    if (item->IsA("cDelayedActivationItem")) return GAMEOBJECT_DELAYED_ACTIVATION;
    if (item->IsA("cBumperItem")) return GAMEOBJECT_BUMPER;
    int32_t kind = FirstClassKind(*item, VEHICLE_CLASSES);
    if (kind != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cVehicleItem")) return GAMEOBJECT_VEHICLE;
    // Both class and name must fit. Any other tool item falls through to the tests below.
    if (item->IsA("cToolItem") && NameIs(itemName, "fe_watch")) return GAMEOBJECT_WATCH_OBJECT;
    if ((kind = FirstClassKind(*item, MACHINE_CLASSES)) != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cDoorItem")) return GAMEOBJECT_DOOR;
    if ((kind = FirstClassKind(*item, FIXTURE_CLASSES)) != GAMEOBJECT_NONE) return kind;
    if (item->IsA("cProjectileLauncherItem")) {
        const bool fireworks = NameIs(itemName, "FireworksBazooka") || NameIs(itemName, "FireworksBazooka_reward") ||
                               NameIs(itemName, "FireworksBazooka_Bomber");
        return fireworks ? GAMEOBJECT_FIREWORKS_BAZOOKA : GAMEOBJECT_PROJECTILE_LAUNCHER;
    }
    if (item->IsA("cWeaponizedVehicleItem")) return GAMEOBJECT_WEAPONIZED_VEHICLE;
    // The broad classes come last. Moved further up, this test or the portable one after it could
    // claim items that also answer to one of the narrower classes tested before them.
    if (item->IsA("cPlayerWeaponItem")) return GAMEOBJECT_PLAYER_WEAPON;
    if (item->IsA("cPortableItem")) return GAMEOBJECT_PORTABLE_PROP;
    // Decided by name alone, for an item whose class matched nothing above. It has to precede the
    // utility test, which would otherwise take a gate that is a utility item.
    if (NameIs(itemName, "SafehouseGate")) return GAMEOBJECT_SAFEHOUSE_GATE;
    if (item->IsA("cUtilityItem")) return GAMEOBJECT_UTILITY_OBJECT;
    return GAMEOBJECT_NONE;
}

// ---- The dynamic prop ----

namespace {

// Indexed by an item's attach kind 0, 1 or 2. GetHoldLocatorType reads the results back by number:
// 15 is the left hand, 8 the headwear position, and 22 falls to the right hand.
constexpr int32_t CARRY_LAYERS[] = {22, 15, 8};
constexpr float TWO_PI = 6.28318530717959f;
// The interaction sector's degrees are read as radians by this factor; the shared factor is a float step
// larger and would move an arc's edge past the quarter turns, leaving an actor on the edge outside.
constexpr float SECTOR_DEGREES_TO_RADIANS = 0.017453292f;
// Passed to GetAabb both for the prop's height and for the point actors aim at when using it, so
// the two work from the same box.
constexpr float PHYSICS_BOX_TOLERANCE = 0.05f;
constexpr float REFERENCE_HEIGHT = 0.91441107f;  // three feet above the actor's feet
constexpr float CLOSE_FOLLOW_HIDE_DISTANCE = 1.0f;

// The position in this list is the index GetVehicleBoneMatrix takes and the slot Instantiate fills
// in mNodeIndices. The list must hold exactly NUM_VEHICLE_BONES names: a shorter one still
// compiles but leaves null pointers that Instantiate would hand to snprintf.
constexpr const char* VEHICLE_BONE_NAMES[cDynamicProp::NUM_VEHICLE_BONES] = {
    "moto_frontforks",     "moto_frontshocks",     "moto_frontwheel",    "moto_rearforks",      "moto_rearwheel",
    "car_frontwheel_left", "car_frontwheel_right", "car_rearwheel_left", "car_rearwheel_right", "geo_trainwheel",
    "geo_footpad",         "geo_lfootpad",         "geo_rfootpad",
};

cDynamicPropServices gDefaultServices;
// Never null: it starts on the default object and SetDynamicPropServices puts that back when given
// null. GetDynamicPropServices relies on this when it dereferences the pointer unchecked.
cDynamicPropServices* gServices = &gDefaultServices;

bool Answers(const cBaseItem* item, eItemQuery query) { return item != nullptr && item->AnswerQuery(query) != nullptr; }

const cPhysicsItem* PhysicsItemOf(const cBaseItem* item) {
    return item != nullptr ? item->As<cPhysicsItem>() : nullptr;
}

// An item that actors use where it stands rather than hold: they may use it while holding it.
bool IsUsedWhileHeld(const cBaseItem* item) {
    return Answers(item, ITEM_QUERY_PUSHABLE) || Answers(item, ITEM_QUERY_ROLLABLE) || Answers(item, ITEM_QUERY_CANNON);
}

// Brings an angle into the range from 0 to 2 pi. fmod keeps the sign of its input, so a negative
// remainder is lifted by one turn: -1.5708 becomes 4.7124.
float WrapTwoPi(float angle) {
    angle = std::fmod(angle, TWO_PI);
    return angle < 0.0f ? angle + TWO_PI : angle;
}

// Squared so that callers can skip the square root. The limit compared with it must be squared as
// well, as FOLLOW_DISTANCE_SQ is.
float DistanceSq(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// Kind 1 gives layer 15, for instance. A kind below 0 or above 2 gives LAYER_DEFAULT and never
// reads outside the table.
int32_t PropKindToLayer(int32_t carryKind) {
    return carryKind >= 0 && carryKind < 3 ? CARRY_LAYERS[carryKind] : cDynamicProp::LAYER_DEFAULT;
}

// A locator set on the prop itself wins over the carry layer. Otherwise 15 and 8 have positions of
// their own, and every other layer, 22 included, ends at the right hand. Callers pass mCarryKind
// here, which despite its name holds the layer that SetItemDefinition got from PropKindToLayer.
int32_t GetHoldLocatorType(int32_t attachLocatorType, int32_t carryLayer) {
    if (attachLocatorType != 0) return attachLocatorType;
    if (carryLayer == 15) return LOCATORTYPE_LEFT_HAND_HOLD_POSITION;
    if (carryLayer == 8) return LOCATORTYPE_HEADWEAR_POSITION;
    return LOCATORTYPE_RIGHT_HAND_HOLD_POSITION;
}

float cDynamicPropServices::GetActorHeight(const cGameActor& actor) { return actor.GetCapsuleHeight(); }

// A prop without a scene, or a scene without either manager, plays no reaction; nothing is queued
// for later.
void cDynamicPropServices::PlayMoneyReaction(cDynamicProp& prop, int32_t money) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av != nullptr) av->PlayMoneyReaction(&prop, money, true, cAVManager::PAYOUT_BILLS);
}

// Without the game's render side (tools, tests) there is nothing to draw into.
void cDynamicPropServices::DrawModel(cDynamicProp&, cTransModel&, const MATRIX44&) {}

void cDynamicPropServices::OnPropAttached(cDynamicProp& owner, cDynamicProp& child) {
    cAIManager* ai = owner.mScene != nullptr ? owner.mScene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->OnNotify19(&owner, &child);
}

// Only the pointer is stored, so the object passed in must outlive its use here. Null returns to
// the default services.
void SetDynamicPropServices(cDynamicPropServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cDynamicPropServices& GetDynamicPropServices() { return *gServices; }

cDynamicProp::cDynamicProp(cScene* scene, tDynamicPropTransform* transform, int32_t slot)
    : cProp(scene, KIND_DYNAMIC, transform), mSlot(slot) {
    // Runs first because it sets most of the fields to their starting values; the values below are
    // set by the constructor itself and not in the body of ResetState.
    ResetState();
    mSecondFloats[0] = 0.5f;
    mSecondFloats[1] = 2.0f;
    mStampTime = SceneSeconds();
}

namespace {
// Takes the pointer by reference so that the owner's field is cleared together with the release. A
// second call then does nothing, and UpdateModelAnimation sees null and takes a new record when an
// animation next plays.
void ReleaseRootMotion(tPropRotTransInfo*& record) {
    if (record == nullptr) return;
    if (cLevel* level = cLevel::Instance()) level->ReleasePropRotTransInfo(record);
    record = nullptr;
}
}  // namespace

cDynamicProp::~cDynamicProp() {
    StopFlySound();
    cPropAudioEmitter::Destroy(mAudioEmitter);
    mAudioEmitter = nullptr;
    StopAllEffects();
    ReleaseAttraction();
    ReleaseRootMotion(mRootMotion);
    delete[] mNodeIndices;
    mNodeIndices = nullptr;
}

float cDynamicProp::SceneSeconds() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

// A type out of range, an absent factory or a null result leaves mExtension as it was. The new
// object is stored only once it exists.
void cDynamicProp::CreateExtension(int32_t type) {
    if (type < 0 || type >= NUM_GAMEOBJECT_KINDS) return;
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    cDynamicPropExtension* extension = factory != nullptr ? factory->CreateGameObject(type, this) : nullptr;
    if (extension != nullptr) mExtension = extension;
}

void cDynamicProp::ReleaseExtension() {
    if (mExtension == nullptr) return;
    // The type is read while the object is still alive, since it decides whether the factory is
    // asked to free it. The field is cleared in either case.
    const int32_t type = mExtension->GetType();
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    if (type >= 0 && type < NUM_GAMEOBJECT_KINDS && factory != nullptr) factory->FreeIfNotNull(mExtension);
    mExtension = nullptr;
}

// ---- Delegated operations of cProp ----

int32_t cDynamicProp::Reset() {
    // These two bits are dropped before the choice below, so they go whether the game object or
    // the prop itself does the resetting.
    mStateBits &= static_cast<uint8_t>(~(0x08 | 0x40));
    if (mExtension != nullptr)
        mExtension->Reset();
    else
        ResetState();
    return -1;
}

COORD3 cDynamicProp::GetLinearVelocity() const {
    // The pattern of most operations that follow: with a game object the call goes to it instead
    // of the prop's own handling, not in addition to it. Behaviour wanted in both cases has to
    // stand outside the choice, as the cleared bits in Reset do.
    return mExtension != nullptr ? mExtension->GetLinearVelocity() : cProp::GetLinearVelocity();
}
void cDynamicProp::SetLinearVelocity(const COORD3& velocity) {
    if (mExtension != nullptr)
        mExtension->SetLinearVelocity(velocity);
    else
        cProp::SetLinearVelocity(velocity);
}
void cDynamicProp::SetAngularVelocity(const COORD3& velocity) {
    if (mExtension != nullptr)
        mExtension->SetAngularVelocity(velocity);
    else
        cProp::SetAngularVelocity(velocity);
}
COORD3 cDynamicProp::GetAngularVelocity() const {
    return mExtension != nullptr ? mExtension->GetAngularVelocity() : cProp::GetAngularVelocity();
}
MATRIX44* cDynamicProp::GetRenderTransformBuffer() {
    // Null here goes with a count of 0 from GetRenderTransformCount, so without a game object a
    // caller looping over the count never touches the buffer.
    return mExtension != nullptr ? mExtension->GetRenderTransformBuffer() : nullptr;
}
int32_t cDynamicProp::GetRenderTransformCount() const {
    return mExtension != nullptr ? mExtension->GetRenderTransformCount() : 0;
}
void cDynamicProp::SetDamageStyle(int32_t style) {
    if (mExtension != nullptr) mExtension->SetDamageStyle(style);
}
void cDynamicProp::ReleasePhysics(cScene* world, bool freeArray) {
    // freeArray reaches only the prop's own release; a game object is told the world and nothing
    // more.
    if (mExtension != nullptr)
        mExtension->ReleasePhysicsObject(world);
    else
        ReleasePhysicsAndEffects(world, freeArray);
}
void cDynamicProp::PostPhysicsUpdate(float seconds) {
    if (mExtension != nullptr)
        mExtension->PostPhysicsUpdate(seconds);
    else
        DefaultUpdate();
}
MATRIX44 cDynamicProp::GetWorldMatrix() const {
    return mExtension != nullptr ? mExtension->GetWorldMatrix() : cProp::GetWorldMatrix();
}
cPhysicsObject* cDynamicProp::GetPhysicsObject() const {
    // With a game object this is that object's main body. Code that needs the body kept by the
    // prop itself, such as CopyPhysicsPose and GetPhysicsHeight, names cProp::GetPhysicsObject
    // explicitly, and the two calls are not interchangeable.
    return mExtension != nullptr ? mExtension->GetMainPhysicsObject() : cProp::GetPhysicsObject();
}
cPhysicsObject* cDynamicProp::GetPhysicsObjectAt(int32_t index) const {
    return mExtension != nullptr ? mExtension->GetPhysicsObjectAt(index) : cProp::GetPhysicsObjectAt(index);
}
uint64_t cDynamicProp::GetHiddenMeshMask() const { return mExtension != nullptr ? mExtension->GetHiddenMeshMask() : 0; }
void cDynamicProp::DebugDraw(float cursor[2], float lineHeight) {
    if (mExtension != nullptr)
        mExtension->DebugDraw(cursor, lineHeight);
    else
        cProp::DebugDraw(cursor, lineHeight);
}
void cDynamicProp::PlayPartAnimation(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (mExtension != nullptr) mExtension->PlayPartAnimation(a, b, c, d);
}

// The text must match exactly, including case, and anything else is ignored. The interactive
// commands change only a flag bit, while the disabled and enabled ones go through SetHidden.
void cDynamicProp::HandleCommand(const char* text) {
    if (text == nullptr || mTransform == nullptr) return;
    if (strcmp(text, "SET_STATE_NON_INTERACTIVE") == 0)
        mTransform->mFlag &= ~FLAG_INTERACTIVE;
    else if (strcmp(text, "SET_STATE_INTERACTIVE") == 0)
        mTransform->mFlag |= FLAG_INTERACTIVE;
    else if (strcmp(text, "SET_STATE_DISABLED") == 0)
        SetHidden(true, mScene, 1);
    else if (strcmp(text, "SET_STATE_ENABLED") == 0)
        SetHidden(false, mScene, 1);
}

void cDynamicProp::UpdateModelAnimation(float seconds) {
    // When the game object reports that it handled the animation, the root motion record, the
    // speed scaling and the default step are all skipped.
    if (mExtension != nullptr && mExtension->UpdateAnimation(seconds, mModelInstance, nullptr)) return;
    // The first animated frame takes the record that remembers where the root joint was.
    if (mRootMotion == nullptr && IsPlayingAnimation() && mModelInstance->GetNumNodes() > 0)
        if (cLevel* level = cLevel::Instance())
            if ((mRootMotion = level->AllocPropRotTransInfo()) != nullptr) {
                // Joint 0 can be read because IsPlayingAnimation has ruled out a null instance and
                // the node count is above zero. If no record could be had, the field stays null
                // and the next animated frame tries again; the animation itself goes on
                // regardless.
                const tModelPoseJoint& root = mModelInstance->GetJoints()[0];
                mRootMotion->mRotation = root.mRotation;
                mRootMotion->mTranslation = root.mTranslation;
            }
    // The game object's speed scales the step: 100 is the normal rate, a negative speed runs backwards.
    if (mExtension != nullptr) seconds *= static_cast<float>(mExtension->GetAnimationSpeed()) * 0.01f;
    // With a game object speed of 50 a step of 0.04 seconds arrives here as 0.02, and a speed of 0
    // holds the pose still.
    cProp::UpdateModelAnimation(seconds);
}

// Keeps the record's radius no smaller than MIN_BOUNDING_RADIUS, also when the model has no box or
// an empty one. RefreshLightAssignment builds the prop's light box from this value.
void cDynamicProp::UpdateBoundingRadius() {
    tDynamicPropTransform* record = GetDynamicTransform();
    if (record == nullptr) return;
    float radius = tDynamicPropTransform::MIN_BOUNDING_RADIUS;
    // The instance's own box, which every drawn model has; the collision-box record only some do, so
    // a plain prop sized by it kept the least radius whatever its size, and was out of reach when used.
    const tModelBox* box = mModelInstance != nullptr ? &mModelInstance->GetLocalBox() : nullptr;
    if (box != nullptr && !box->IsEmpty()) {
        // The corner of the largest extent on each axis from the model's origin.
        const COORD3 corner(std::max(std::fabs(box->mMin.x), std::fabs(box->mMax.x)),
                            std::max(std::fabs(box->mMin.y), std::fabs(box->mMax.y)),
                            std::max(std::fabs(box->mMin.z), std::fabs(box->mMax.z)));
        // A box from (-1, 0, -2) to (3, 2, 1) gives the corner (3, 2, 2) and a radius of about
        // 4.12. Measured from the origin and not from the box's centre, the sphere holds the box
        // however the prop is turned.
        radius = std::max(radius, std::sqrt(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z));
    }
    record->mBoundingRadius = radius;
}

void cDynamicProp::Deinstantiate(cScene* scene, uint32_t flagsA, uint32_t flagsB) {
    // Outside a minigame a prop leaves the world only once no actor carries it.
    const bool carried =
        GetParentAsActor() != nullptr || (mTransform != nullptr && (mTransform->mFlag2 & FLAG2_PARENT_IS_ACTOR) != 0);
    dbAssert(GetDynamicPropServices().IsMinigameRunning() || !carried);
    mLightBlend = -1.0f;
    mLightSet = -1;
    // Goes back to the level before the base class takes the instance down. A prop that is
    // instantiated again takes a new record on its first animated frame.
    ReleaseRootMotion(mRootMotion);
    cProp::Deinstantiate(scene, flagsA, flagsB);
}

void cDynamicProp::Unload(cScene* world, bool force, uint32_t flagsA, uint32_t flagsB) {
    mEnvHandle = -1;
    cProp::Unload(world, force, flagsA, flagsB);
    if (mExtension != nullptr) mExtension->ReleaseDamageStyle(world, force, flagsA, flagsB);
    // The indices belong to the model being unloaded. Clearing the pointer makes the next
    // Instantiate allocate the table again, and until then GetVehicleBoneMatrix returns the
    // identity.
    delete[] mNodeIndices;
    mNodeIndices = nullptr;
    if (force) UnloadAudioBanks();
}

// This and the two locator getters below share one rule: the item's effect entries answer for
// slots from 0 up to NUM_PROP_EFFECTS, and cProp answers for any other slot and for a prop without
// a physics item. The three must agree so that one slot is not pieced together from two sources.
int32_t cDynamicProp::GetEffectId(int32_t slot) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item == nullptr || slot < 0 || slot >= cPhysicsItem::NUM_PROP_EFFECTS) return cProp::GetEffectId(slot);
    return item->mPropEffects[slot].mPyroEffect;
}

int32_t cDynamicProp::GetEffectLocatorType(int32_t slot) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item == nullptr || slot < 0 || slot >= cPhysicsItem::NUM_PROP_EFFECTS) return cProp::GetEffectLocatorType(slot);
    return item->mPropEffects[slot].mLocator;
}

uint32_t cDynamicProp::GetEffectLocatorName(int32_t slot) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item == nullptr || slot < 0 || slot >= cPhysicsItem::NUM_PROP_EFFECTS) return cProp::GetEffectLocatorName(slot);
    return static_cast<uint32_t>(item->mPropEffects[slot].mLocatorIndex);
}

// ---- The per-frame work ----

void cDynamicProp::Tick(float seconds) {
    // A texture asked for before the model is ready waits in these bits. Once loaded, both the
    // request bit and the index are cleared, so the load happens once.
    if ((mSpawnBits & 0x1) != 0 && IsReady()) {
        // The index is signed in five bits.
        int32_t index = static_cast<int32_t>(mTextureBits & 0x1F);
        // Of the stored values 0 to 31 the upper half is negative: 15 stays 15, 16 becomes -16 and
        // 31 becomes -1.
        if (index >= 16) index -= 32;
        LoadAlternateTexture(index);
        mSpawnBits &= static_cast<uint8_t>(~0x1);
        mTextureBits &= ~0x1Fu;
    }
    // A launched prop counts as in flight until its squared speed drops under FLIGHT_END_SPEED_SQ
    // or it has no physics body. This is settled before the update below, so the game object and
    // the prop's own Update both see the current launched flag.
    if ((mFlightBits & 0x1) != 0) {
        bool over = true;
        if (GetPhysicsObject() != nullptr) {
            const COORD3 velocity = GetLinearVelocity();
            over = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z < FLIGHT_END_SPEED_SQ;
        }
        if (over) {
            mFlightBits &= static_cast<uint8_t>(~0x1);
            if (mTransform != nullptr) mTransform->mFlag &= ~FLAG_LAUNCHED;
        }
    }
    if (mExtension != nullptr)
        mExtension->Update(seconds);
    else
        Update(seconds);
}

// The prop's own frame step, run by Tick only when no game object takes it over. The fade,
// callback and animation need a ready model; the children, sound, pose, uses and timed bits are
// handled without one.
void cDynamicProp::Update(float seconds) {
    if (mTransform == nullptr) return;
    tDynamicPropTransform* record = GetDynamicTransform();
    if (IsReady()) {
        // The fade moves back towards full opacity; a fade held down this frame (the camera's) stays.
        FadeTowards(1.0f, seconds);
        // Either flag switches the fade-in off. Because the smaller value is taken, the fade-in
        // can hold the opacity down but never raise it.
        if ((mTransform->mFlag & FLAG_NO_FADE_IN) == 0 && (record->mFlag3 & FLAG3_NO_FADE_IN) == 0)
            mFadeAlpha = std::min(mFadeAlpha, GetFadeInFactor());

        // The timed callback runs once, and ends the update.
        if (mCallback != nullptr && (mTransform->mFlag & FLAG_CALLBACK_ARMED) != 0 &&
            SceneSeconds() - mCallbackStart > mCallbackDelay) {
            // Disarmed before the call, so that a callback which arms a new one through
            // ArmCallback keeps it. Cleared afterwards, the flag would wipe out the new arming.
            mTransform->mFlag &= ~FLAG_CALLBACK_ARMED;
            mCallback(*this);
            return;
        }

        if (GetPhysicsObject() != nullptr && !IsHidden()) {
            // Saved before CopyPhysicsPose runs further down, so that after the copy these fields
            // hold the earlier pose and the transform the new one.
            mPrevPosition = mTransform->mPosition;
            mPrevRotation = mTransform->mRotation;
            if (GetParentAsActor() == nullptr) {
                // A watched prop with a locked rotation is turned back to it each frame, and the
                // lock ends as soon as the prop is no longer watched. On a prop carried by an
                // actor the lock is left alone.
                if (GetDynamicPropServices().IsWatchedProp(*this)) {
                    if ((mTransform->mFlag & FLAG_ROTATION_LOCKED) != 0) SetRotation(mLockedRotation);
                } else {
                    mTransform->mFlag &= ~FLAG_ROTATION_LOCKED;
                }
            }
        }
        // Comes before MoveChildren, which places children at node positions that depend on this
        // frame's pose.
        UpdateModelAnimation(seconds);
    }
    MoveChildren();
    UpdateFlyAudio(seconds);
    CopyPhysicsPose();
    UpdateUses();
    // Follows CopyPhysicsPose, so the linked prop is compared with this frame's position. It is
    // moved only once it is more than the follow distance away, which spares a SetPosition call
    // every frame.
    if (cDynamicProp* linked = GetLinked()) {
        if (linked->mTransform != nullptr &&
            DistanceSq(linked->mTransform->mPosition, mTransform->mPosition) > FOLLOW_DISTANCE_SQ)
            linked->SetPosition(mTransform->mPosition);
    }
    if ((mStateBits & STATE_MAX_SPEED_RESET) != 0) {
        // A one-time request: the bit goes first, then the speed limit of 100 is put on the main
        // body and on each body in the array. The array may be absent and may have null entries.
        mStateBits &= static_cast<uint8_t>(~STATE_MAX_SPEED_RESET);
        if (cPhysicsObject* object = GetPhysicsObject()) object->SetMaxLinearVelocity(100.0f);
        for (int32_t i = 0; mPhysicsObjects != nullptr && i < mNumPhysicsObjects; ++i)
            if (mPhysicsObjects[i] != nullptr) mPhysicsObjects[i]->SetMaxLinearVelocity(100.0f);
    }
    if ((mStateBits & STATE_RECENTLY_HIT) != 0 && SceneSeconds() - mStampTime > RECENTLY_HIT_SECONDS)
        mStateBits &= static_cast<uint8_t>(~STATE_RECENTLY_HIT);
}

// Keeps attached props near their places when the game object asks for it; combo stations are left
// out. This moves the children's positions only, while RenderChildren sets their full pose for
// drawing.
void cDynamicProp::MoveChildren() {
    if (mExtension == nullptr || !mExtension->MovesChildren() || mExtension->AsComboStation() != nullptr) return;
    tParentLink* slots = mExtension->GetAttachSlots();
    const int32_t count = slots != nullptr ? mExtension->GetNumAttachSlots() : 0;
    for (int32_t i = 0; i < count; ++i) {
        cDynamicProp* child = slots[i].mChild.GetProp();
        if (child == nullptr || child->mTransform == nullptr) continue;
        // The parent's own position is the fallback, used while the model is not ready or when it
        // lacks the child's locator node.
        COORD3 target = mTransform->mPosition;
        const int32_t locator = GetHoldLocatorType(child->mAttachLocatorType, child->mCarryKind);
        if (IsReady() && FindModelNode(locator, child->mAttachLocatorName) != nullptr)
            target = GetNodeWorldPosition(locator, child->mAttachLocatorName);
        if (DistanceSq(child->mTransform->mPosition, target) > FOLLOW_DISTANCE_SQ) child->SetPosition(target);
    }
}

// Work done after the physics step, called from PostPhysicsUpdate when there is no game object.
// Without a scene the effects advance by zero seconds.
void cDynamicProp::DefaultUpdate() {
    if (IsReady()) {
        UpdateNodeAnimations();
        RefreshLightAssignment();
        UpdateEffects(mScene != nullptr ? mScene->GetFrameTime() : 0.0f);
        UpdateHoming();
    }
    if (mTransform != nullptr && (mTransform->mFlag2 & FLAG2_COPY_ACTIVE_POSE) != 0 && HasActivePhysics())
        CopyPhysicsPose();
}

// A null zombie leaves any homing under way as it is. Otherwise the state is only armed here, and
// UpdateHoming starts steering once the prop begins to fall.
void cDynamicProp::StartHoming(cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    mHomingState = HOMING_ARMED;
    mHomingTarget.Clear();
    mHomingZombie = tZombieHandle::Of(zombie);
}

void cDynamicProp::UpdateHoming() {
    // The rising part of a throw is left alone. When the vertical speed turns negative the state
    // changes, and since the next test reads the new state, steering starts in the same call.
    if (mHomingState == HOMING_ARMED && GetLinearVelocity().y < 0.0f) mHomingState = HOMING_STEERING;
    if (mHomingState != HOMING_STEERING || mTransform == nullptr) return;
    // Only a zombie standing, chasing or thrown about is homed on; one down or dying is let go.
    const cZombieInfo* zombie = mHomingZombie.Get();
    const int32_t state = zombie != nullptr ? zombie->GetState() : ZOMBIESTATE_NONE;
    // Relies on the order of the state values. A lost zombie counts as ZOMBIESTATE_NONE, which
    // must lie outside this range, because the lines below use the zombie without another null
    // check.
    if (state < ZOMBIESTATE_IDLE || state > ZOMBIESTATE_RAGDOLL) {
        mHomingState = 0;
        return;
    }
    // Aims at the bone when the zombie has a matrix for it, otherwise at a fixed height above its
    // position.
    const MATRIX44* head = zombie->GetBoneMatrix(HOMING_AIM_BONE);
    const COORD3 aim =
        head != nullptr ? head->GetTranslation() : zombie->GetPosition() + COORD3(0.0f, HOMING_AIM_HEIGHT, 0.0f);
    const COORD3 toAim = aim - mTransform->mPosition;
    const float distanceSq = toAim.LengthSquared();
    // Homing ends close to the aim point. This also keeps the square root that is divided by below
    // away from zero.
    if (distanceSq < HOMING_NEAR * HOMING_NEAR) {
        mHomingState = 0;
        return;
    }
    const COORD3 velocity = GetLinearVelocity();
    const float speed = velocity.Length();
    if (!(speed > 0.0f)) return;
    // Adds two unit vectors, the way to the target weighted by HOMING_TURN and the present flight
    // by the rest, so the path bends a little with each call instead of snapping onto the target.
    const COORD3 direction = toAim * (HOMING_TURN / std::sqrt(distanceSq)) + velocity * ((1.0f - HOMING_TURN) / speed);
    const float length = direction.Length();
    // Flying straight away from the target the two parts can cancel: the flight is kept.
    if (!(length > 0.0f)) return;
    // Scaled back to the speed measured above: homing changes the direction of flight and never
    // its speed.
    SetLinearVelocity(direction * (speed / length));
}

// Makes the body the source of the prop's pose. Without a body, or while the body has no entity,
// the transform keeps the pose it had.
void cDynamicProp::CopyPhysicsPose() {
    const cPhysicsObject* object = cProp::GetPhysicsObject();
    if (object == nullptr || mTransform == nullptr || object->GetEntity() == nullptr) return;
    mTransform->mPosition = object->GetPosition();
    mTransform->mRotation = object->GetRotation();
}

void cDynamicProp::RefreshLightAssignment() {
    // Below, the valid bit is set again only for a prop that was active at physics creation. For
    // any other prop the box is therefore rebuilt on every call and follows the prop as it moves.
    if ((mStateBits & STATE_LIGHTS_VALID) != 0) return;
    const tDynamicPropTransform* record = GetDynamicTransform();
    if (record == nullptr) return;
    const float r = record->mBoundingRadius;
    const COORD3& p = record->mPosition;
    // Minimum corner first, then maximum: a prop at (10, 0, 5) with radius 2 gives 8, -2, 3, 12,
    // 2, 7.
    const float box[6] = {p.x - r, p.y - r, p.z - r, p.x + r, p.y + r, p.z + r};
    for (int32_t i = 0; i < 6; ++i) mLightBox[i] = box[i];
    // A prop that was active at physics creation keeps its list until invalidated.
    mStateBits = static_cast<uint8_t>((mStateBits & ~STATE_LIGHTS_VALID) |
                                      ((mStateBits & STATE_ACTIVE_AT_PHYSICS) != 0 ? STATE_LIGHTS_VALID : 0));
}

// ---- Rendering ----

void cDynamicProp::RenderPasses(void* passes, int32_t passMask, float seconds) {
    if (mExtension != nullptr)
        mExtension->Render(passes, passMask, seconds);
    else
        Render(passes, passMask, seconds);
}

void cDynamicProp::RenderDirect(float seconds, void* passData) {
    if (mExtension != nullptr)
        mExtension->PrepareRender(seconds, passData);
    else
        PrepareRender(seconds, passData);
}

// Returns whether the hit was used up as a spin. That takes both a utility game object and an item
// that allows it; on false nothing has been changed.
bool cDynamicProp::ApplyHitSpin(const COORD3& hitPoint, const COORD3& impulse) {
    cUtilityObject* utility = mExtension != nullptr ? mExtension->AsUtilityObject() : nullptr;
    const cUtilityItem* item = mItemDef != nullptr ? mItemDef->As<cUtilityItem>() : nullptr;
    if (utility == nullptr || item == nullptr || !item->mCanBeRotatedByAttacks) return false;
    utility->ApplyHitSpin(hitPoint, impulse);
    return true;
}

float cDynamicProp::GetRenderAlpha() const {
    float alpha = mFadeAlpha;
    const cGameActor* followed = GetDynamicPropServices().GetCloseFollowTarget();
    // The limit is squared to match DistanceSq. Within a distance of 1.0 of the followed actor the
    // prop's alpha becomes 0 whatever its fade, and Render then skips the draw call.
    if (followed != nullptr && mTransform != nullptr &&
        DistanceSq(followed->GetPosition(), mTransform->mPosition) <
            CLOSE_FOLLOW_HIDE_DISTANCE * CLOSE_FOLLOW_HIDE_DISTANCE)
        alpha = 0.0f;
    return std::min(alpha, 1.0f);
}

// Asks for all passes. Render makes no use of its first two arguments, so this path and
// RenderPasses draw the same thing.
bool cDynamicProp::PrepareRender(float seconds, void* passData) { return Render(passData, ~0, seconds); }

bool cDynamicProp::Render(void*, int32_t, float seconds) {
    // False means nothing was drawn, and also that the effects and children below were not handled
    // in this call.
    if (!IsReady()) return false;
    // While the workbench cinematic plays only doors are drawn.
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    if (cinematics != nullptr && cinematics->IsCinematicPlaying("workbench1") && !Answers(mItemDef, ITEM_QUERY_DOOR))
        return false;
    // The game object's clock drives the instance's animated entries (a treadmill's belt runs on its speed).
    const float clock = mExtension != nullptr ? mExtension->GetAnimationClock(seconds) : seconds;
    if (mModelInstance != nullptr && mTransform != nullptr && (mTransform->mFlag & FLAG_INSTANCE_READY) != 0)
        mModelInstance->mUVAnimationTime = clock;
    if (mModelInstance != nullptr) {
        // The fade, and no prop in the face of the subject a close-follow camera looks through.
        mModelInstance->mFade = GetRenderAlpha();
        // GetWorldMatrix may come from the game object, so its placement is what gets scaled and
        // drawn, not necessarily the prop's own transform.
        mModelInstance->mWorldMatrix = GetScaledWorldMatrix(GetWorldMatrix());
        // A prop faded out entirely has nothing to show.
        if (mModelInstance->mFade > 0.0f)
            GetDynamicPropServices().DrawModel(*this, *mModelInstance, mModelInstance->mWorldMatrix);
    }
    // Also reached by a prop that is fully faded out: only its own model is left undrawn, while
    // its effects and attached props are still brought up to date.
    PruneEffects();
    UpdateEffectTransforms();
    RenderChildren();
    return true;
}

MATRIX44 cDynamicProp::GetScaledWorldMatrix(const MATRIX44& world) const {
    const cPortableItem* portable = mItemDef != nullptr ? mItemDef->As<cPortableItem>() : nullptr;
    const float scale = portable != nullptr ? portable->mPropScaleMultiplier : 1.0f;
    if (scale == 1.0f) return world;
    MATRIX44 scaled = world;
    // Only the upper 3 by 3 part is scaled. The translation stays as it is, so the prop grows or
    // shrinks about its own origin without moving.
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) scaled.At(row, column) *= scale;
    return scaled;
}

// Hands each attached prop the matrix of the node it hangs on. RenderAttached calls this method in
// turn, so a prop attached to an attached prop is placed from the already updated matrix of its
// parent. Hidden children and those not ready are skipped together with whatever hangs on them.
void cDynamicProp::RenderChildren() {
    tParentLink* slots = mExtension != nullptr ? mExtension->GetAttachSlots() : nullptr;
    const int32_t count = slots != nullptr ? mExtension->GetNumAttachSlots() : 0;
    for (int32_t i = 0; i < count; ++i) {
        cDynamicProp* child = slots[i].mChild.GetProp();
        if (child == nullptr || !child->IsReady() || child->IsHidden()) continue;
        const int32_t locator = GetHoldLocatorType(child->mAttachLocatorType, child->mCarryKind);
        child->RenderAttached(GetNodeMatrix(locator, child->mAttachLocatorName, nullptr, false), 5);
    }
}

bool cDynamicProp::RenderAttached(const MATRIX44& matrix, int32_t) {
    if (mTransform == nullptr) return false;
    // A prop on an actor that is not shown is not shown either.
    const cGameActor* parent = GetParentAsActor();
    if (parent != nullptr && parent->mDormant) return false;
    // The pose is written to the prop before its effects are updated, so that they follow the node
    // the prop hangs on and not its former place.
    cProp::SetPosition(matrix.GetTranslation());
    cProp::SetRotation(matrix.ToQuat());
    PruneEffects();
    UpdateEffectTransforms();
    if (mModelInstance != nullptr) mModelInstance->mWorldMatrix = GetScaledWorldMatrix(matrix);
    RenderChildren();
    return true;
}

void cDynamicProp::ReleasePhysicsAndEffects(cScene* world, bool freeArray) {
    // Effects stop and the flag is dropped before the bodies go, so neither outlives the physics
    // it belongs to.
    StopAllEffects();
    if (tDynamicPropTransform* record = GetDynamicTransform()) record->mFlag3 &= ~FLAG3_PHYSICS_EXISTS;
    cProp::ReleasePhysics(world, freeArray);
}

float cDynamicProp::GetHeight() const { return mExtension != nullptr ? mExtension->GetHeight() : GetPhysicsHeight(); }

void cDynamicProp::OnTaken(cGameActor* actor) {
    if (mExtension != nullptr)
        mExtension->OnPickedUp(actor);
    else
        PickUp(actor);
}

cPhysicsObject* cDynamicProp::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) {
    cPhysicsObject* object = mExtension != nullptr ? mExtension->CreatePhysicsObject(world, name, index, forceKeyframed)
                                                   : CreateDynamicPhysics(world, name, index, forceKeyframed);
    // New bodies start in the world: a hidden prop takes them out again.
    if (IsHidden() != 0) SetHidden(true, world, 1);
    return object;
}

// Measures the prop's own body. The box lists the minimum x, y, z and then the maximum, so entries
// 4 and 1 are the top and bottom; the tolerance is part of the result. Without a body the height
// is 0.
float cDynamicProp::GetPhysicsHeight() const {
    const cPhysicsObject* object = cProp::GetPhysicsObject();
    if (object == nullptr) return 0.0f;
    float box[6];
    object->GetAabb(box, PHYSICS_BOX_TOLERANCE);
    return box[4] - box[1];
}

// Without a game object, becoming active does nothing here and becoming inactive unloads the audio
// banks. Only an item with audio type 4 keeps them; a prop without a physics item does not.
void cDynamicProp::SetActive(bool active) {
    if (mExtension != nullptr) {
        mExtension->SetActive(active);
        return;
    }
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (!active && !(item != nullptr && item->mPropAudioType == 4)) UnloadAudioBanks();
}

// ---- Use by actors ----

float cDynamicProp::GetUseDistance(const cGameActor* actor) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (actor == nullptr || item == nullptr) return 0.0f;
    return item->mInteractDistance;
}

bool cDynamicProp::IsInUseAngle(const cGameActor& actor) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item == nullptr || mTransform == nullptr) return false;
    // A held prop cannot be used by its holder, except for the items that are worked while held.
    // GetUseScore applies the same test before it measures any distance.
    if (GetDynamicPropServices().IsHeldBy(*this, actor) && !IsUsedWhileHeld(mItemDef)) return false;
    const float low = WrapTwoPi(item->mPropInteractSectorAngleMin * SECTOR_DEGREES_TO_RADIANS);
    const float high = WrapTwoPi(item->mPropInteractSectorAngleMax * SECTOR_DEGREES_TO_RADIANS);
    // Limits that meet stand for the full circle and not for an empty arc. For -180 and 180
    // degrees, both wrap to about 3.1416 and an actor on any side is accepted.
    if (std::fabs(high - low) < OPEN_ARC) return true;
    const COORD3& actorPosition = actor.GetPosition();
    const COORD3& position = mTransform->mPosition;
    const QUAT& q = mTransform->mRotation;
    // The turn about the vertical axis taken from the quaternion; an unrotated prop gives 0.
    const float yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    // The actor's direction as seen from the prop, with 0 along its own z axis. For an unrotated
    // prop, an actor straight along x is at about 1.5708.
    const float direction = WrapTwoPi(std::atan2(actorPosition.x - position.x, actorPosition.z - position.z) - yaw);
    // An arc that wraps past 2 pi is two ranges.
    if (low <= high) return direction >= low && direction <= high;
    // With limits of -45 and 45 degrees, low wraps to about 5.498 and high is 0.785. A direction
    // of 0.2 passes by the second test, 6.0 by the first, and 3.0 fails both.
    return direction >= low || direction <= high;
}

// The sign and size carry the answer: a usable prop scores its distance, which is never negative,
// and a prop out of reach gets a negative score that falls with the distance. UNUSABLE_SCORE
// stands for a prop that cannot be used from here at all.
float cDynamicProp::GetUseScore(const cGameActor& actor, const COORD3& actorPosition, const COORD3& target) const {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item == nullptr) return UNUSABLE_SCORE;
    if (GetDynamicPropServices().IsHeldBy(*this, actor) && !IsUsedWhileHeld(mItemDef)) return UNUSABLE_SCORE;
    const float d = std::sqrt(DistanceSq(actorPosition, target));
    // Money answers its own reach for the actor.
    float reach = IsMoneyItem(mItemDef) ? GetUseDistance(&actor) : item->mInteractDistance;
    // The reach widens by the door's own state; the prop's state word says nothing of the leaf.
    const cDoor* doorObject = mExtension != nullptr ? mExtension->AsDoor() : nullptr;
    const bool door = doorObject != nullptr;
    if (door) {
        const int32_t state = doorObject->GetState();
        // An open door, or one with a linked prop, can be used from further away.
        if (GetLinked() != nullptr || state == cDoor::STATE_OPEN_NEGATIVE || state == cDoor::STATE_OPEN_POSITIVE ||
            state == cDoor::STATE_OPEN_SLID)
            reach *= DOOR_REACH_SCALE;
    }
    // With a reach of 2, a target at 3 scores -0.6, and one exactly at the reach scores -0.1. The
    // comparison is written so that a distance that is not a number also ends here.
    if (!(d < reach)) return (reach - d) * 0.5f - 0.1f;
    float useAngle = item->mPlayerInteractVisionAngle * DEGREES_TO_RADIANS;
    // Close to a door the target's direction swings widely with small steps, so the allowed angle
    // grows as the actor comes nearer than 1.0: at 0.5 it gains a full radian.
    if (door && d < 1.0f) useAngle += (1.0f - d) * 2.0f;
    const float toTarget = std::atan2(target.x - actorPosition.x, target.z - actorPosition.z);
    // Adding pi before wrapping and taking it off afterwards gives the shorter way round. A target
    // at 3.0 and a heading of -3.0 differ by 0.283 and not by 6.0.
    float difference = std::fabs(WrapTwoPi(toTarget - actor.GetHeading() + 3.14159265f) - 3.14159265f);
    // Two separate conditions: the actor must face the target closely enough, and must also stand
    // within the prop's own interaction sector.
    if (difference <= useAngle && IsInUseAngle(actor)) return d;
    return UNUSABLE_SCORE;
}

// Picks the two points that GetUseScore measures between. The target starts as the prop's
// position, is replaced by the centre of the physics box if there is a body, and for a door by its
// opening.
float cDynamicProp::GetUseScoreForActor(const cGameActor& actor) const {
    if (mTransform == nullptr) return UNUSABLE_SCORE;
    COORD3 target = mTransform->mPosition;
    if (const cPhysicsObject* object = cProp::GetPhysicsObject()) {
        float box[6];
        object->GetAabb(box, PHYSICS_BOX_TOLERANCE);
        target = COORD3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    }
    // An open door is out of the way; any other is used where it opens.
    if (cDoor* door = mExtension != nullptr ? mExtension->AsDoor() : nullptr) {
        if (door->IsOpenState()) return UNUSABLE_SCORE;
        target = door->GetOpeningPosition();
    }
    COORD3 reference = actor.GetPosition();
    const float feet = reference.y;
    // Cancels the height difference when the target lies within the actor's body. With feet at 0
    // and an actor 1.8 tall, a target at height 1.0 is measured level, while one at 3.0 is
    // measured from 0.914 and adds about 2.09 of height to the distance.
    if (target.y < feet - 0.1f || target.y >= feet + GetDynamicPropServices().GetActorHeight(actor))
        reference.y = feet + REFERENCE_HEIGHT;
    else
        reference.y = target.y;
    return GetUseScore(actor, reference, target);
}

// ---- Item definition and state ----

void cDynamicProp::ResetHealth() {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    mDurability = item != nullptr ? item->mDurability : 0.0f;
}

const cBaseItem* cDynamicProp::ApplyItemDefinition(const cBaseItem* definition) {
    return mExtension != nullptr ? mExtension->SetItemDefinition(definition) : SetItemDefinition(definition);
}

// Stores the pointer and not a copy, so the definition must outlive its use by the prop.
// Everything taken from the item is set again here, and null is accepted: the hash and durability
// become 0 and the carry layer is that of kind 0.
const cBaseItem* cDynamicProp::SetItemDefinition(const cBaseItem* definition) {
    mItemDef = definition;
    mItemDefHash = definition != nullptr ? definition->GetNameHash() : 0;
    const cPhysicsItem* item = PhysicsItemOf(definition);
    mCarryKind = PropKindToLayer(item != nullptr ? item->mAttachPropToBoneType : 0);
    mDurability = item != nullptr ? item->mDurability : 0.0f;
    // Only spray items set the use counters. For other items they keep the value they had, which
    // after ResetState is 0.
    if (const cSprayItem* spray = definition != nullptr ? definition->As<cSprayItem>() : nullptr) {
        mUses = spray->mSpraySupply;
        mUsesInitial = spray->mSpraySupply;
    }
    if (mTransform == nullptr) return definition;
    // The exclusions win over the list at the end: an item that answers both as pushable and as
    // appliance is not a simple use. The flag below has the opposite sense and is set when this is
    // false.
    const bool simpleUse = !Answers(definition, ITEM_QUERY_PUSHABLE) && !Answers(definition, ITEM_QUERY_MICRO_GAME) &&
                           !Answers(definition, ITEM_QUERY_ROLLABLE) && !Answers(definition, ITEM_QUERY_CANNON) &&
                           mItemDefHash != HashName("QueenBeeJar") &&
                           (Answers(definition, ITEM_QUERY_APPLIANCE) || Answers(definition, ITEM_QUERY_SIMPLE_AGENT) ||
                            Answers(definition, ITEM_QUERY_CINEMATICS));
    if (simpleUse)
        mTransform->mFlag &= ~FLAG_NOT_SIMPLE_USE;
    else
        mTransform->mFlag |= FLAG_NOT_SIMPLE_USE;
    uint32_t& flag2 = mTransform->mFlag2;
    // All four bits are cleared first so that a prop given a new item does not keep marks from the
    // old one.
    flag2 &= ~(FLAG2_MONEY | FLAG2_STATION_INGREDIENT | FLAG2_KEY_LIKE | FLAG2_NO_SECONDARY_BANK);
    if (Answers(definition, ITEM_QUERY_MONEY)) flag2 |= FLAG2_MONEY;
    if (Answers(definition, ITEM_QUERY_KEY) || mItemDefHash == HashName("Generator") ||
        mItemDefHash == HashName("SpoolWire") || mItemDefHash == HashName("GasBarrel"))
        flag2 |= FLAG2_KEY_LIKE;
    // Without the secondary-bank bit there is no second audio bank to load.
    if (item == nullptr || (item->mAudioActionBits & 0x100) == 0) flag2 |= FLAG2_NO_SECONDARY_BANK;
    return definition;
}

// Returns the prop to its starting values but keeps mItemDef, from which the money count below is
// taken. Durability ends at 0, so a prop that goes back into use needs ResetHealth or
// SetItemDefinition afterwards.
void cDynamicProp::ResetState() {
    cProp::Reset();
    if (mExtension != nullptr) mExtension->ClearLinks();
    if (tDynamicPropTransform* record = GetDynamicTransform()) {
        record->mStreamPriority = 0;
        record->mFlag = RESET_FLAGS;
        record->mFlag2 = 0;
        for (int32_t& id : record->mIds) id = -1;
        record->mInstanceId = -1;
        record->mBoundingRadius = tDynamicPropTransform::MIN_BOUNDING_RADIUS;
        record->mStreamingRadius = -1.0f;
        record->mFlag3 = FLAG3_INITIAL;
    }
    SetPhysicsObjectArray(0, nullptr);
    mPhysicsObject = nullptr;
    mDurability = 0.0f;
    const cPlayerWeaponItem* weapon = mItemDef != nullptr ? mItemDef->As<cPlayerWeaponItem>() : nullptr;
    // The count is limited to ten bits so that it cannot spill into bit 10, which is always set on
    // the next line: 5 packs are stored as 1029.
    const uint32_t money = weapon != nullptr ? static_cast<uint32_t>(weapon->mMoneyPacksAvailableForItem) & 0x3FFu : 0u;
    mReaction = money | (1u << 10);
    // Clears the flag, the target and the transform's kind bit, but not the kind or the first two
    // values, hence the three assignments after it.
    ClearThrowState();
    mThrowKind = 0;
    mThrowValueA = 0.0f;
    mThrowValueB = 0;
    cPropAudioEmitter::Destroy(mAudioEmitter);
    mAudioEmitter = nullptr;
    // Only the top bit survives a reset.
    mAudioBankFlags &= 0x80;
    mFlySoundHandle = -1;
    mPrevPosition = COORD3(0.0f, 0.0f, 0.0f);
    mPrevRotation = QUAT();
    mThrowFrame = 0;
    mCallback = nullptr;
    mHomingState = 0;
    mHomingTarget.Clear();
    mHomingZombie.Clear();
    mStuckPartInstanceId = -1;
    mUses = 0.0f;
    mUsesInitial = 0.0f;
    mResetTime = SceneSeconds();
    mOwner.Clear();
    for (tEffectState& state : mEffectStates) state = tEffectState();
    mOneShotMarks = 0;
    mParentItemDef = nullptr;
    mParentPropId = -1;
    mSubType = 0;
    mAttribute = 0;
    // Keeps whether the prop was active at physics creation and whether its light list is valid;
    // all other state bits go.
    mStateBits &= STATE_LIGHTS_VALID | STATE_ACTIVE_AT_PHYSICS;
    mPhysicsRecordFlags = 0;
    mPhysicsRecordValue = 0.0f;
    mLightBlend = -1.0f;
    mLightKey = 0;
    mLightSet = -1;
    mPaint = -1.0f;
    mEnvHandle = -1;
}

// Holds one callback at a time, and arming again replaces the earlier one and restarts its delay.
// Update runs it once more than the delay has passed on the scene's clock. Without a transform
// there is no flag to set, so the callback never fires.
void cDynamicProp::ArmCallback(void (*callback)(cDynamicProp&), float delay) {
    mCallback = callback;
    mCallbackStart = SceneSeconds();
    mCallbackDelay = delay;
    if (mTransform != nullptr) mTransform->mFlag |= FLAG_CALLBACK_ARMED;
}

// ---- Links, throw state and visibility ----

cGameActor* cDynamicProp::GetParentAsActor() const {
    return mExtension != nullptr ? mExtension->GetParentActor() : nullptr;
}

// True also when it is the linked alternate prop that an actor holds or that hangs on a zombie.
// Props whose game object is not a portable prop never count.
bool cDynamicProp::IsHeldOrAttached() const {
    auto portableHasHolder = [](const cDynamicProp* prop) {
        cDynamicPropExtension* extension = prop != nullptr ? prop->mExtension : nullptr;
        const cPortableProp* portable = extension != nullptr ? extension->AsPortableProp() : nullptr;
        return portable != nullptr && (portable->GetParentActor() != nullptr || portable->IsAttachedToZombie());
    };
    return portableHasHolder(this) || portableHasHolder(GetLinked());
}

bool cDynamicProp::IsActive() const {
    // Appliances count as active whatever their flag says, even without a transform.
    if (mExtension != nullptr && mExtension->AsAppliance() != nullptr) return true;
    return mTransform != nullptr && (mTransform->mFlag & FLAG_ITEM_ACTIVE) != 0;
}

void cDynamicProp::SetVisible(bool visible) {
    if (mTransform == nullptr) return;
    if (visible)
        mTransform->mFlag2 &= ~FLAG2_HIDDEN;
    else
        mTransform->mFlag2 |= FLAG2_HIDDEN;
}

// Shifts the stored box far from where the prop is, so it no longer matches the prop's position,
// and drops the valid bit so that RefreshLightAssignment fills it in afresh.
void cDynamicProp::InvalidateLights() {
    mLightBox[0] -= 12345.0f;
    mStateBits &= static_cast<uint8_t>(~STATE_LIGHTS_VALID);
}

// Returns the flag it was given. The target is kept as a handle and not as a pointer, and
// GetThrowState resolves it each time it is asked.
bool cDynamicProp::SetThrowState(int32_t kind, float a, int32_t b, bool flag, float c, cGameActor* target) {
    SetThrowKind(kind);
    mThrowValueA = a;
    mThrowValueB = b;
    mThrowFlag = flag;
    mThrowValueC = c;
    mThrowTarget = tActorHandle::Of(target);
    return flag;
}

void cDynamicProp::GetThrowState(int32_t& kind, float& a, int32_t& b, bool& flag, float& c, cGameActor*& target) const {
    kind = mThrowKind;
    a = mThrowValueA;
    b = mThrowValueB;
    flag = mThrowFlag;
    c = mThrowValueC;
    target = mThrowTarget.Get();
}

// The kind is mirrored in the transform's flags, where only kind 2 has a bit. Writing mThrowKind
// directly would leave that bit behind.
void cDynamicProp::SetThrowKind(int32_t kind) {
    mThrowKind = kind;
    if (mTransform == nullptr) return;
    if (kind == 2)
        mTransform->mFlag2 |= FLAG2_THROW_KIND_2;
    else
        mTransform->mFlag2 &= ~FLAG2_THROW_KIND_2;
}

void cDynamicProp::ClearThrowState() {
    mThrowFlag = false;
    mThrowValueC = 0.0f;
    mThrowTarget.Clear();
    if (mTransform != nullptr) mTransform->mFlag2 &= ~FLAG2_THROW_KIND_2;
}

// The emitter is created on the first call and kept, and later calls only start it again. Without
// a physics item there is nothing to create it from.
void cDynamicProp::StartAudio() {
    const cPhysicsItem* item = PhysicsItemOf(mItemDef);
    if (item != nullptr && mAudioEmitter == nullptr)
        mAudioEmitter = cPropAudioEmitter::Create(static_cast<uint32_t>(item->mAudioActionBits));
    if (mAudioEmitter != nullptr) mAudioEmitter->Start();
}

bool cDynamicProp::PlayAnimation(uint32_t key, int32_t value, int32_t animation, uint32_t secondKey, bool force) {
    // Asked before the new animation is started, because afterwards the answer would no longer
    // tell whether one had been running. An animation that takes over unforced from another keeps
    // the root motion record.
    const bool wasPlaying = IsPlayingAnimation();
    const bool result = PlayModelAnimation(key, value, animation, secondKey, force);
    if (!wasPlaying || force) ResetRootMotion();
    return result;
}

bool cDynamicProp::IsPlayingAnimation() const {
    if (mTransform == nullptr || (mTransform->mFlag & FLAG_ANIMATING) == 0 || mModelInstance == nullptr) return false;
    const tModelAnimationPlayer* player = mModelInstance->GetAnimationPlayer();
    return player != nullptr && player->HasAnimation();
}

// Sets the remembered root to no rotation and no offset but keeps the record, unlike
// ReleaseRootMotion, which gives it up.
void cDynamicProp::ResetRootMotion() {
    if (mRootMotion == nullptr) return;
    mRootMotion->mRotation = QUAT();
    mRootMotion->mTranslation = COORD3(0.0f, 0.0f, 0.0f);
}

MATRIX44 cDynamicProp::GetVehicleBoneMatrix(int32_t index) const {
    // A bone the model lacks is stored as -1; neither it nor an index outside the table names a node.
    if (mNodeIndices == nullptr || index < 0 || index >= NUM_VEHICLE_BONES) return MATRIX44();
    return GetNodeModelMatrix(mNodeIndices[index]);
}

MATRIX44 cDynamicProp::GetNodeModelMatrix(int32_t node) const {
    if (mModelInstance == nullptr) return MATRIX44();
    const cModel* model = mModelInstance->GetModel();
    const tModelPoseJoint* joints = mModelInstance->GetJoints();
    const int32_t count = mModelInstance->GetNumNodes();
    if (model == nullptr || joints == nullptr || node < 0 || node >= count) return MATRIX44();
    // The node's pose in the model's space: its joint under each parent's, the root's under the identity.
    MATRIX44 result = MATRIX44::FromQuatTranslation(joints[node].mRotation, joints[node].mTranslation);
    // Walks from the node up to the root, putting each parent's joint over the result so far.
    // Bounding the loop by the node count makes it end even if the parent links form a ring.
    for (int32_t depth = 0; depth < count; ++depth) {
        const tModelNode* record = model->GetNode(node);
        node = record != nullptr ? record->mParent : -1;
        if (node < 0 || node >= count) break;
        MATRIX44 combined;
        MATRIX44::Multiply(MATRIX44::FromQuatTranslation(joints[node].mRotation, joints[node].mTranslation), result,
                           combined);
        result = combined;
    }
    return result;
}

bool cDynamicProp::Instantiate(int32_t zone) {
    // Restarted before the attempt, so the timer runs from here even if the model cannot be
    // instantiated.
    RestartKeyedTimer(EFFECT_TRIGGER_INSTANTIATED);
    const bool instantiated = cProp::Instantiate(zone);
    const cModel* model = mModelInstance != nullptr ? mModelInstance->GetModel() : nullptr;
    if (instantiated && HasNamedNodes() && model != nullptr) {
        // The table is reused if it survived from an earlier instantiation, but its entries are
        // looked up again for the present model.
        if (mNodeIndices == nullptr) mNodeIndices = new int16_t[NUM_VEHICLE_BONES];
        for (int32_t i = 0; i < NUM_VEHICLE_BONES; ++i) {
            char name[2 * NAME_LENGTH];
            // Node names carry the prop's name in front: a prop named "Bike" looks for
            // "Bike.moto_frontforks". snprintf cuts a longer name to the buffer, and a cut name
            // would simply not be found.
            snprintf(name, sizeof(name), "%s.%s", GetName(), VEHICLE_BONE_NAMES[i]);
            // The table keeps 16-bit indices: a node past them counts as missing.
            const int32_t node = model->FindNodeIndex(HashName(name));
            // 32766 is the highest index kept; 32767 and above become -1, which GetNodeModelMatrix
            // answers with the identity.
            mNodeIndices[i] = static_cast<int16_t>(node < INT16_MAX ? node : -1);
        }
    }
    if (mTransform != nullptr) mTransform->mFlag2 &= ~FLAG2_KEEP_QUEUED;
    if (mExtension != nullptr) mExtension->OnModelReady();
    return instantiated;
}

// ---- The alternate-state prop ----

void cDynamicProp::RefreshAfterCreation(int32_t value) {
    if (mExtension != nullptr) mExtension->SpawnAttachments(value);
}

bool cDynamicProp::SpawnAlternateProp() {
    // A piece broken off another prop has no alternate; the replacement spawn comes with the
    // creation requests, until then no item names one that is spawned.
    if (mParentItemDef != nullptr) return false;
    mLinkedId = -1;
    return false;
}

// Hands this prop's place, motion and owner over to the linked prop and hides this one. Returns
// the linked prop's instance id, or -1 when there is no link or either transform is absent, in
// which case nothing has changed.
int32_t cDynamicProp::SwitchToAlternateProp() {
    cDynamicProp* alternate = GetLinked();
    if (alternate == nullptr || alternate->mTransform == nullptr || mTransform == nullptr) return -1;
    alternate->SetHidden(false, mScene, 1);
    // Comes before the velocities are set, so that they reach bodies that are free to move.
    alternate->UnfreezeAll(mScene);
    alternate->SetPosition(mTransform->mPosition);
    alternate->SetRotation(mTransform->mRotation);
    alternate->SetLinearVelocity(GetLinearVelocity());
    alternate->SetAngularVelocity(GetAngularVelocity());
    alternate->mOwner = mOwner;
    if (IsActive()) alternate->mTransform->mFlag |= FLAG_DAMAGED_STATE;
    if ((mTransform->mFlag & FLAG_LAUNCHED) != 0) alternate->mTransform->mFlag |= FLAG_LAUNCHED;
    mTransform->mFlag2 |= FLAG2_HIDDEN;
    if (cGameActor* actor = GetParentAsActor()) GetDynamicPropServices().MoveAttachedActor(*actor, *this, *alternate);
    // Dropped last, when the handover is complete. With the link still set, Update would go on
    // pulling the other prop back to this one's position.
    mLinked.Clear();
    return alternate->GetInstanceId();
}

void cDynamicProp::OnAlternatePropRemoved(cDynamicProp* removed) {
    // The game object hears of every removed prop, whether or not it is the linked one.
    if (mExtension != nullptr) mExtension->OnPropRemoved(removed);
    // The handle already reads null for a removed prop; the link is dropped all the same.
    if (removed != nullptr && mLinked.IsSet() && mLinked.mSlot == removed->GetSlot()) {
        dbLog("DestroyProp(AlternateStateProp): %d-%s 0x%x\n", removed->GetSlot(), removed->GetName(),
              static_cast<uint32_t>(removed->GetInstanceId()));
        mLinked.Clear();
    }
}

// ---- Fire ----

void cDynamicProp::OnFireDamage() {
    // Without a game object the prop takes the fixed FIRE_DAMAGE amount with a null second
    // argument.
    if (mExtension != nullptr)
        mExtension->OnFireDamage();
    else
        ApplyDamage(cDynamicPropExtension::FIRE_DAMAGE, nullptr);
}
